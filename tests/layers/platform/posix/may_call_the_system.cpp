// An adapter may include system headers and the layers below it.
#include <unistd.h>

#include "console/screen.h"
#include "terminal/terminal_writer.h"
