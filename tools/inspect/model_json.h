/*
 * Turns the engine's colours, actions, wheels and settings into JSON text, each call returning a
 * finished string and leaving its argument unchanged.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/config/model.h"
#include "engine/config/settings.h"

namespace virelo::inspect {

std::string ColorJson(uint32_t color);  // "#RRGGBB" from 0x00BBGGRR
std::string ActionJson(const Action& action);
std::string WheelListJson(const std::vector<Wheel>& wheels);
std::string ActionListJson(const std::vector<Action>& actions);
std::string SettingsJson(const EngineSettings& settings);

}  // namespace virelo::inspect
