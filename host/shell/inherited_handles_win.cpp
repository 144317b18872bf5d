// On Windows a started program inherits only handles marked inheritable, which the shell never marks.
#include "inherited_handles.h"

namespace shell {

void close_inherited_handles_on_exec() {}

} // namespace shell
