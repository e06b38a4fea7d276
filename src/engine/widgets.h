#pragma once

#include "engine/button.h"
#include "engine/dropdown.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/node.h"
#include "engine/scroll_view.h"
#include "engine/text.h"
#include "engine/toggle.h"
