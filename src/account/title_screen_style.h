#pragma once

#include "ui/menu_style.h"

namespace account {

namespace style = ui::style;

}  // namespace account
