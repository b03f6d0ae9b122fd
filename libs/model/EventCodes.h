#pragma once
// The event record and the state codes live in the core library (the Disp session fills
// event records); the model names them through this header.

#include "bus/EventA.h"
#include "model/Records.h"
