#pragma once
// A layer of items: hidden layers are not drawn, locked ones not hit, pale ones drawn pale. The window
// keeps its layers (QoRelDispLayers.cpp); render data carry their item's layer so that hit tests and
// selection honour it.

#include <cstdint>

#include "Libs/qocore/QoString.h"

class QoRelDispLayer
{
public:
    virtual ~QoRelDispLayer() = default;

    // Kept with the layer and copied; read by nothing here.
    bool reservedFlag = false;
    bool locked = false;
    bool visible = true;
    bool pale = false;
    QoString name;
    int32_t id = -1;
    int32_t extraValue = 25;
    // EraseLayer refuses the layer.
    bool undeletable = false;
    bool extraFlag = true;
};
