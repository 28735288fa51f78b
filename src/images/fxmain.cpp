#include "images/FxCommandLine.h"

#include <iostream>

int main(int argc, char** argv)
{
    return images::RunFxCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
