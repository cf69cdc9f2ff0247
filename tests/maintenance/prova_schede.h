#pragma once

// The maintenance windows built on the task panel, opened by name through the shell of the tests
// (the main window loaded and enabled), with the message box answered by script.
#include "tests/maintenance/prova_informazioni.h"

#include "core/messaggio.h"
#include "core/percorsi.h"
#include "framework/qoexplorerbar.h"

#include <QCloseEvent>
#include <QPointer>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

class ProvaSchede : public ProvaInformazioni
{
protected:
    void SetUp() override
    {
        ProvaInformazioni::SetUp();
        qoSistema::Percorso(0, m_programma);
        Carica().show();
    }

    void TearDown() override
    {
        if (m_finestra)
            m_finestra->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProvaInformazioni::TearDown();
    }

    // Shows the window of that name and lets its task panel finish the set-up.
    template <typename Finestra>
    Finestra& Apri(const QString& nome)
    {
        EXPECT_TRUE(MainModulo::MostraFinestra(nome)) << nome.toStdString();
        QWidget* finestra = MainModulo::IstanzaPredefinita(nome);
        m_finestra = finestra;
        auto& host = dynamic_cast<Finestra&>(*finestra);
        EXPECT_TRUE(Attendi([&] { return !m_finestra || ProvaExplorerBar::SetupConcluso(*host.qoExplorerBar1); }));
        QCoreApplication::processEvents();
        return host;
    }

    // Whether the window is still there once pending deletions have run.
    bool Aperta()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_finestra && m_finestra->isVisible();
    }

    // A close asked by the user from the window's close box, as the window system delivers it.
    static void ChiudiDaBox(QWidget& finestra)
    {
        QCloseEvent chiusura;
        QSpontaneKeyEvent::setSpontaneous(&chiusura);
        QCoreApplication::sendEvent(finestra.windowHandle(), &chiusura);
    }

    QPointer<QWidget> m_finestra;
};
