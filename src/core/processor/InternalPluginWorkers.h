#pragma once

#include "core/presets/PresetSearcher.h"
#include "core/presets/Preset_Scanner.h"
