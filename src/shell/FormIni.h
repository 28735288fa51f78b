#pragma once
// Window placement and program settings in the settings file. Every call opens
// the file afresh, so each sees what is on disk now.
#include <cstdint>
#include <string>

class QWidget;

class TqzFormIni {
public:
    explicit TqzFormIni(std::string settingsFile)
        : settingsFile_(std::move(settingsFile))
    {
    }

    // The section is the form's object name ("QuorvelF").
    void LoadForm(QWidget& form) const;
    void SaveForm(const QWidget& form) const;

    void ReadInteger(const std::string& section, const std::string& key, std::int32_t& value) const;
    void ReadString(const std::string& section, const std::string& key, std::string& value) const;
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value) const;
    void WriteString(const std::string& section, const std::string& key, const std::string& value) const;

    const std::string& SettingsFile() const { return settingsFile_; }

private:
    std::string settingsFile_;
};
