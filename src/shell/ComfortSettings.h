#pragma once
// The settings file's "Comfort" section: one key a behaviour, each on unless
// its value is "0", so that a key mistyped or missing keeps what people expect.
#include "platform/editor/EditorComfort.h"

class TqzFormIni;

struct ComfortChoice {
    ComfortSettings editor;
    bool session = true; // reopening the last documents
    bool tabs = true; // the document tabs above the editor
};

// The keys as the file has them; a file that cannot be read leaves all on.
ComfortChoice ReadComfort(const TqzFormIni& ini);
