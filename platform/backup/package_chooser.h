#pragma once

#include <QString>
#include <QStringList>
#include <QList>

class QWidget;

namespace platform {

// What a backup package says about itself: the settings it was made with and its entries, each
// with the description of the group it was added under.
struct PackageContents {
    struct Entry {
        QString name;
        QString group;
    };
    QString program;
    QString programDescription;
    QString title;
    QString version;
    QString comment;
    QList<Entry> entries;
};

// The questions a restore asks the user. The program uses dialogs; tests put their own answers.
class PackageChooser
{
public:
    virtual ~PackageChooser() = default;
    // The package file to restore, or an empty text when the user cancels.
    virtual QString choosePackage(QWidget* owner, const QString& program) = 0;
    // The names of the entries to restore; empty when the user cancels.
    virtual QStringList chooseEntries(QWidget* owner, const PackageContents& contents) = 0;
};

// The chooser with the program's dialogs: an open-file dialog for the package, then the list of
// the package's groups, all ticked.
class DialogPackageChooser : public PackageChooser
{
public:
    QString choosePackage(QWidget* owner, const QString& program) override;
    QStringList chooseEntries(QWidget* owner, const PackageContents& contents) override;
};

} // namespace platform
