#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/data/Event.h"
#include "platform/data/Recordset.h"

class TBackgroundWorker;
class TProgressFrameBase;

// The object a worker's hand-over is queued to: it lives on the user-interface thread as long
// as its worker, and is invoked by name so that the queued call carries no code of ours.
class THandOverCall : public QObject {
    Q_OBJECT

public:
    explicit THandOverCall(TBackgroundWorker *worker) : m_worker(worker) {}
    Q_INVOKABLE void run();

private:
    TBackgroundWorker *m_worker;  // Not owned: the worker owns this.
};

// Which load a worker runs: the first after the frame's creation (it shows no messages), or a
// reload of the timer or of a click on the refresh image (it shows the gateway's error texts
// once handed over, as the main-thread load would).
enum class TLoadKind { First, Timed, Click };

// What a background load brought: whether every request gave a recordset, the error texts of
// those that did not, the business date the requests were made for, the gateway's messages
// with their captions, and the exception that ended the load, if one did.
struct TLoadOutcome {
    bool ok = true;
    std::string error;
    double businessDate = 0;
    std::vector<std::pair<std::string, std::string>> messages;  // text, caption
    std::exception_ptr raised;

    void fail(const std::string &text);
};

// The frames' background load thread, the common part of each frame unit's TThreadEx: created
// suspended (nothing runs until Resume), optionally freed when it ends, attached to the gateway
// for its own run, and handing its results to the user-interface thread through Synchronize.
//
// Only the thread's own members and the gateway are touched by the thread. The frame is known
// through a QPointer that only the user-interface thread reads: a frame destroyed while its
// worker runs is never reached, and nobody waits for the worker in a destructor (the worker may
// be blocked in its hand-over to the very thread that would wait).
class TBackgroundWorker : public QThread {
public:
    // On the user-interface thread. `frame` is the frame the load is for.
    explicit TBackgroundWorker(TProgressFrameBase *frame);
    ~TBackgroundWorker() override;

    // The frame's method that applies the unit's new values; run by the hand-over.
    TEvent<void()> OnLoaded;
    // Set before Resume.
    TLoadKind kind = TLoadKind::First;

    void setFreeOnTerminate(bool value);
    bool FreeOnTerminate() const { return m_freeOnTerminate; }
    void Resume();

    // The frame has gone or the module unloads: the worker skips its remaining requests and
    // its hand-over. Any thread.
    void Cancel() noexcept { m_cancelled.store(true, std::memory_order_relaxed); }
    bool cancelled() const noexcept;

    // Module unload: cancels every worker, releases hand-overs already queued, waits up to
    // `limit` for the threads to end and deletes their objects (their code is about to be
    // unmapped). False when a thread was still running at the limit; its object is kept.
    static bool stopAll(std::chrono::milliseconds limit);
    // Workers whose objects exist (running, or ended and not yet deleted). User-interface thread.
    static int liveCount();

protected:
    // The load itself, on the worker thread.
    virtual void Execute() = 0;

    // Runs `handOver` on the user-interface thread and waits for it: a blocking queued call
    // that first checks that the frame still lives and the worker is not cancelled. After it,
    // the frame is told the outcome. False when it did not run. Worker thread only.
    bool Synchronize(const std::function<void()> &handOver);

    // One request of the load: `method` with `param`; the reply's recordset, or nullptr with
    // the failure noted in m_outcome, and the gateway's error text kept as a message under
    // `caption` (a text of the "ProgressFrame" translation context) for a reload to show. Shows
    // nothing.
    RecordsetPtr requestRecordset(const std::string &method, const std::string &param,
                                  const char *caption) {
        return requestRecordset(method, param, caption, m_outcome);
    }
    // The same on a thread of its own with its own gateway attachment, while the worker goes
    // on with its next request: the service answers both at once. Its failure is noted in
    // m_outcome, after the worker's own, when the result is taken. Worker thread only.
    class TRequestAside {
    public:
        TRequestAside(TBackgroundWorker &worker, std::string method, std::string param,
                      const char *caption);
        ~TRequestAside();
        TRequestAside(const TRequestAside &) = delete;
        TRequestAside &operator=(const TRequestAside &) = delete;
        // Waits for the request; once only.
        RecordsetPtr take();

    private:
        TBackgroundWorker &m_worker;
        TLoadOutcome m_outcome;
        RecordsetPtr m_recordset;
        std::thread m_thread;
    };
    // Today's business date (the host's database clock resolved on the user-interface thread
    // when the worker was made) and the m_outcome's date.
    double businessDate();

    TLoadOutcome m_outcome;

private:
    friend class THandOverCall;
    RecordsetPtr requestRecordset(const std::string &method, const std::string &param,
                                  const char *caption, TLoadOutcome &outcome);
    void run() final;
    // The hand-over's user-interface side.
    void runHandOver();
    // Waits for the ended thread before its object goes.
    void settle();

    THandOverCall m_handOverCall{this};
    const std::function<void()> *m_handOver = nullptr;  // during Synchronize only
    bool m_handOverRan = false;

    QPointer<TProgressFrameBase> m_frame;  // read on the user-interface thread only
    double (*m_databaseDate)() = nullptr;  // the host's clock, or nullptr for the local one
    std::atomic<bool> m_cancelled{false};
    // Qt's queue, semaphore and thread end order the two threads' accesses; this states that
    // order again where a thread sanitizer can see it (it does not see into Qt).
    std::atomic<int> m_fence{0};
    bool m_freeOnTerminate = false;
    QMetaObject::Connection m_freeConnection;
    bool m_handedOver = false;  // worker thread only
};
