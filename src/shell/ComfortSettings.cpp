/*
 * Reads the on/off behaviours of the "Comfort" section into a ComfortChoice through a table of
 * keys and target flags. Each key counts as on unless its trimmed value is exactly "0".
 */
#include "shell/ComfortSettings.h"

#include "shell/FormIni.h"

#include <QString>

#include <exception>
#include <string>

namespace {

constexpr const char* kSection = "Comfort";

bool switchedOn(const TqzFormIni& ini, const char* key)
{
    std::string value;
    try {
        // A failed read leaves value empty, which counts as on.
        ini.ReadString(kSection, key, value);
    } catch (const std::exception&) {
        // Reported with the other settings.
    }
    // For example, " 0 " is off once trimmed, while "", "no" or "false" stay on.
    return QString::fromStdString(value).trimmed() != QStringLiteral("0");
}

} // namespace

ComfortChoice ReadComfort(const TqzFormIni& ini)
{
    ComfortChoice choice;
    const struct {
        const char* key;
        bool* on;
    } keys[] = {
        { "Folding", &choice.editor.folding },
        { "Brackets", &choice.editor.brackets },
        { "Carets", &choice.editor.carets },
        { "AutoClose", &choice.editor.autoClose },
        { "Session", &choice.session },
        { "Tabs", &choice.tabs },
    };
    for (const auto& k : keys)
        *k.on = switchedOn(ini, k.key);
    return choice;
}
