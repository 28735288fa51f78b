#pragma once
// The command line of quorvel-fx: quorvel-fx [OPTIONS] EFFECT [ARGS] IN OUT
// applies one effect of the image menu to a picture file.
#include <iosfwd>
#include <string>
#include <vector>

namespace images {

// Runs the command line (arguments without the program's name). Returns the
// exit code: 0 done, 1 the files could not be read or written, 2 bad arguments.
int RunFxCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace images
