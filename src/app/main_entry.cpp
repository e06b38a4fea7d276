#include "app/main_entry.h"

#include <cstdio>

namespace app {

int MainEntry(int, char**) {
    std::puts("ludo: the game is being assembled");
    return 0;
}

}  // namespace app
