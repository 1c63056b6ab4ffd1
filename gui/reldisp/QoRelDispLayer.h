#pragma once
// A layer of items: hidden layers are not drawn, locked ones not hit. The layer commands come later;
// render data already carry their layer so that hit tests and selection honour it.

struct QoRelDispLayer
{
    bool visible = true;
    bool locked = false;
};
