#include "platform/editor/EditorPositions.h"

std::int64_t CharNumberOf(
    std::int64_t line, std::int64_t column, const std::function<std::int64_t(std::int64_t)>& lineLength)
{
    std::int64_t n = column;
    for (std::int64_t i = 0; i < line; ++i)
        n += lineLength(i) + 2;
    return n;
}

LineColumn PositionOfCharNumber(
    std::int64_t number, std::int64_t lineCount, const std::function<std::int64_t(std::int64_t)>& lineLength)
{
    if (number < 0)
        number = 0;
    std::int64_t passed = 0;
    for (std::int64_t i = 0; i < lineCount; ++i) {
        const std::int64_t length = lineLength(i);
        if (number < passed + length + 2)
            return { i, number - passed + 1 };
        passed += length + 2;
    }
    return { lineCount, 1 };
}
