#pragma once

// The container symbols: vector and linked list (both "List"), named set, pair. Their handle
// operations are members of QoSymbol.

#include "Libs/qocore/QoSymbolListImpl.h"
#include "Libs/qocore/QoSymbolSetImpl.h"
#include "Libs/qocore/QoSymbolSetPairImpl.h"
#include "Libs/qocore/QoSymbolVectorImpl.h"
