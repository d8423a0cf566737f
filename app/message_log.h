// app/message_log.h: where the program's progress lines and messages go when nothing reads its
// standard streams.
#pragma once

namespace fourfall {

// Makes sure the standard output and error stream lead somewhere a player or maintainer can
// read: a program started from a terminal, by a test or in a browser keeps them as they are; a
// Windows program started without them (a double click gives it none) writes them to its log
// file instead. Called first thing, before anything is said.
void routeMessages();

}  // namespace fourfall
