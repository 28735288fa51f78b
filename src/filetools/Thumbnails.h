#pragma once
#include <string>
#include <vector>

namespace thumbnails {

// A picture by its lower-case extension: .bmp, .gif, .jpg and .png.
bool isPicture(const std::string& name);
// The thumbnails page of `paths` (pictures of `folder`), six to a row, the last
// row filled with empty cells. Names and the folder are HTML-escaped and the
// pictures are linked by file address, so no file name can add markup or
// script to a page that reaches the program.
std::string page(const std::string& folder, const std::vector<std::string>& paths);

} // namespace thumbnails
