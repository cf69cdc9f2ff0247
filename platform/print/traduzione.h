#pragma once

class QObject;

namespace qoprint {

// Installs, for the application, the Italian texts of the Qt print and preview dialogs that Qt's own
// Italian catalogue leaves in English ("Pages", the double-sided choices, their warnings). The
// translator belongs to `proprietario`.
void InstallaTraduzioneDialoghi(QObject* proprietario);

} // namespace qoprint
