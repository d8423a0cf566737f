// app/standard_streams.cpp: on Linux and in the browser the standard streams always lead
// somewhere: a terminal, a file or pipe the caller chose, the desktop's session log, or the
// page's console.
#include "app/message_log.h"

namespace fourfall {

void routeMessages() {}

}  // namespace fourfall
