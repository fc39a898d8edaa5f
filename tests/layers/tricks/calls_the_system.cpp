// A brain-teaser that includes a system header.
#include <unistd.h>
