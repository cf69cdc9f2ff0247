/*
 * Puts the restore questions to the user in dialogs. choosePackage is an open-file dialog;
 * chooseEntries shows the package's description and one checkable row per group. Entries are
 * grouped by their group text, or by their own name when that is empty, so the user ticks groups
 * while the result lists entry names. A cancelled dialog, or one with nothing ticked, gives an
 * empty list.
 */
#include "platform/backup/package_chooser.h"

#include "platform/dialogs/pulsanti.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace platform {

namespace {

QString groupOf(const PackageContents::Entry& entry)
{
    // An entry added without a group forms a group of its own under its name.
    return entry.group.isEmpty() ? entry.name : entry.group;
}

QString packageHeading(const PackageContents& contents)
{
    // Empty fields are skipped and the rest are escaped, because the label shows rich text.
    QStringList lines;
    for (const QString& line : {contents.title, contents.programDescription, contents.comment})
        if (!line.isEmpty())
            lines << line.toHtmlEscaped();
    if (!contents.version.isEmpty())
        lines << QStringLiteral("Versione %1").arg(contents.version.toHtmlEscaped());
    return lines.join(QStringLiteral("<br>"));
}

} // namespace

QString DialogPackageChooser::choosePackage(QWidget* owner, const QString& program)
{
    // The dialog starts in the home folder, and the filter accepts both upper- and lower-case
    // extensions.
    return QFileDialog::getOpenFileName(owner, QStringLiteral("Ripristino copie"), QDir::homePath(),
                                        QStringLiteral("Copie di sicurezza %1 (*.QOB *.qob);;Tutti i file (*)").arg(program));
}

QStringList DialogPackageChooser::chooseEntries(QWidget* owner, const PackageContents& contents)
{
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("Ripristino copie"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* heading = new QLabel(packageHeading(contents), &dialog);
    heading->setTextFormat(Qt::RichText);
    layout->addWidget(heading);
    layout->addWidget(new QLabel(QStringLiteral("Contenuto da ripristinare:"), &dialog));
    auto* groups = new QListWidget(&dialog);
    for (const PackageContents::Entry& entry : contents.entries) {
        const QString group = groupOf(entry);
        // Entries that share a group make a single row, placed where the first of them appears.
        if (!groups->findItems(group, Qt::MatchExactly).isEmpty())
            continue;
        auto* item = new QListWidgetItem(group, groups);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    layout->addWidget(groups);
    layout->addWidget(dialoghi::PulsantiOkAnnulla(dialog));
    if (dialog.exec() != QDialog::Accepted)
        return {};

    QStringList chosenGroups;
    for (int i = 0; i < groups->count(); ++i)
        if (groups->item(i)->checkState() == Qt::Checked)
            chosenGroups << groups->item(i)->text();
    // Entry names are collected in package order for every ticked group, so a group with several
    // entries gives all of them.
    QStringList names;
    for (const PackageContents::Entry& entry : contents.entries)
        if (chosenGroups.contains(groupOf(entry)))
            names << entry.name;
    return names;
}

} // namespace platform
