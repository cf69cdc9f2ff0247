#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

// The rows of a query counted away from the user-interface thread: on a connection of its own to
// the file, on the counts' own thread. Destroying the object stops the count, whether it is
// running or still waiting for the thread (the worker ends on its own, its result unread).
class ConteggioRighe : public QObject
{
    Q_OBJECT
public:
    // Starts counting the rows of the Jet SELECT `sql` (without ORDER BY) in `file`.
    ConteggioRighe(const QString& file, const QString& password, const QString& sql, QObject* parent = nullptr);
    ~ConteggioRighe() override;
    ConteggioRighe(const ConteggioRighe&) = delete;
    ConteggioRighe& operator=(const ConteggioRighe&) = delete;

    // Waits for the count: the rows, or nothing when the file could not be opened or the query run.
    std::optional<int> Attendi();

signals:
    // The count is over (see Attendi), delivered on the thread that started it.
    void concluso();

private:
    std::shared_ptr<std::atomic<bool>> m_annullato;
    QFuture<int> m_risultato;
    QFutureWatcher<int> m_osservatore;
};
