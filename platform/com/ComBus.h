#pragma once

// Inside platform/com: the start of a local server for CoCreateInstance.

#include <string>

#include "platform/com/Com.h"

HRESULT QoStartLocalServer(REFCLSID clsid, const std::u16string& program, REFIID iid, void** object);
