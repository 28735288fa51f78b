#pragma once
#include <functional>
#include <string>

namespace testsupport {

// Runs `work` in a child process, so that what it may do to the process
// (limits, signals, a crash) stays there, and returns the text it gave back;
// `whenKilled` when the child did not end normally.
std::string textFromChild(const std::function<std::string()>& work, const std::string& whenKilled);

} // namespace testsupport
