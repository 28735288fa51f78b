#include "shell/FormIni.h"

#include "base/IniFile32.h"

#include <QWidget>

void TqzFormIni::LoadForm(QWidget& form) const
{
    TIniFile32 ini(settingsFile_);
    const std::string section = form.objectName().toStdString();
    if (ini.ReadBool(section, "State", false)) {
        form.setWindowState(form.windowState() | Qt::WindowMaximized);
        return;
    }
    // Each value is applied before the next is read, so that a missing one
    // defaults to the form's placement as it stands at that moment.
    form.move(ini.ReadInteger(section, "Left", form.x()), form.y());
    form.move(form.x(), ini.ReadInteger(section, "Top", form.y()));
    form.resize(ini.ReadInteger(section, "Width", form.width()), form.height());
    form.resize(form.width(), ini.ReadInteger(section, "Height", form.height()));
}

void TqzFormIni::SaveForm(const QWidget& form) const
{
    TIniFile32 ini(settingsFile_);
    const std::string section = form.objectName().toStdString();
    const bool maximised = form.windowState().testFlag(Qt::WindowMaximized);
    ini.WriteString(section, "State", maximised ? "1" : "0");
    if (maximised)
        return;
    ini.WriteInteger(section, "Left", form.x());
    ini.WriteInteger(section, "Top", form.y());
    ini.WriteInteger(section, "Width", form.width());
    ini.WriteInteger(section, "Height", form.height());
}

void TqzFormIni::ReadInteger(const std::string& section, const std::string& key, std::int32_t& value) const
{
    value = TIniFile32(settingsFile_).ReadInteger(section, key, value);
}

void TqzFormIni::ReadString(const std::string& section, const std::string& key, std::string& value) const
{
    value = TIniFile32(settingsFile_).ReadString(section, key, value);
}

void TqzFormIni::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) const
{
    TIniFile32(settingsFile_).WriteInteger(section, key, value);
}

void TqzFormIni::WriteString(const std::string& section, const std::string& key, const std::string& value) const
{
    TIniFile32(settingsFile_).WriteString(section, key, value);
}
