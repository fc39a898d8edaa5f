#pragma once
// A console file that includes the terminal layer above it.
#include "terminal/terminal_writer.h"
