/*
 * Each template inherits its standard container's constructors and adds no data; the standard
 * destructors are not virtual, so an object must not be deleted through a pointer to its base.
 */
#pragma once

#include <list>
#include <map>
#include <vector>

// The program's container templates: thin derivations of the standard ones.
template <class T, class A = std::allocator<T>>
class qovector : public std::vector<T, A>
{
public:
    using std::vector<T, A>::vector;
};

template <class T, class A = std::allocator<T>>
class qolist : public std::list<T, A>
{
public:
    using std::list<T, A>::list;
};

template <class K, class V, class C = std::less<K>, class A = std::allocator<std::pair<const K, V>>>
class qomap : public std::map<K, V, C, A>
{
public:
    using std::map<K, V, C, A>::map;
};
