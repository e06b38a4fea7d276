/*
 * Hands the command line to app::MainEntry and returns its result as the exit code.
 */
#include "app/main_entry.h"

int main(int argc, char** argv) {
    return app::MainEntry(argc, argv);
}
