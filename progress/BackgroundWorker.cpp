#include "progress/BackgroundWorker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <algorithm>
#include <exception>
#include <vector>

#include "context/qvPubUtils.h"
#include "hostapi/keloLib.h"
#include "progress/LoadErrorText.h"
#include "progress/ProgressFrameBase.h"

namespace {

// Set while the module unloads: no worker starts a request or hands over any more.
std::atomic<bool> g_unloading{false};

// The workers whose objects exist; touched on the user-interface thread only.
std::vector<TBackgroundWorker *> &liveWorkers() {
    static std::vector<TBackgroundWorker *> workers;
    return workers;
}

std::string currentErrorText() {
    try {
        throw;
    } catch (const std::exception &error) {
        return error.what();
    } catch (...) {
        return QCoreApplication::translate("ProgressFrame", "后台加载异常结束").toStdString();
    }
}

}  // namespace

void TLoadOutcome::fail(const std::string &text) {
    ok = false;
    if (text.empty())
        return;
    if (!error.empty())
        error += '\n';
    error += text;
}

TBackgroundWorker::TBackgroundWorker(TProgressFrameBase *frame)
    : m_frame(frame), m_databaseDate(LookUpDatabaseDate()) {
    liveWorkers().push_back(this);
}

TBackgroundWorker::~TBackgroundWorker() {
    // Reached only once the thread has ended (free-on-terminate, or stopAll after its wait).
    wait();
    std::erase(liveWorkers(), this);
}

void TBackgroundWorker::setFreeOnTerminate(bool value) {
    if (value == m_freeOnTerminate)
        return;
    m_freeOnTerminate = value;
    if (value) {
        m_freeConnection = connect(this, &QThread::finished, this, [this] {
            settle();
            deleteLater();
        });
    } else {
        disconnect(m_freeConnection);
    }
}

void TBackgroundWorker::Resume() {
    start();
}

void TBackgroundWorker::settle() {
    wait();
    // The thread's last writes happen before this; the destructor's writes come after it.
    m_fence.load(std::memory_order_acquire);
}

bool TBackgroundWorker::cancelled() const noexcept {
    return m_cancelled.load(std::memory_order_relaxed) ||
           g_unloading.load(std::memory_order_relaxed);
}

void TBackgroundWorker::run() {
    {
        // Attached for the requests and detached whatever happens, the hand-over included.
        TGatewayThreadScope gateway;
        try {
            Execute();
        } catch (...) {
            m_outcome.raised = std::current_exception();
            m_outcome.fail(currentErrorText());
        }
    }
    // A load that ended before its hand-over still tells its frame, which otherwise would show
    // its busy mark for ever; the unit's values and the timer stay as they were.
    if (!m_handedOver)
        Synchronize([] {});
    m_fence.store(3, std::memory_order_release);
}

bool TBackgroundWorker::Synchronize(const std::function<void()> &handOver) {
    m_handedOver = true;
    if (cancelled())
        return false;
    m_handOver = &handOver;
    m_handOverRan = false;
    m_fence.store(1, std::memory_order_release);
    // The call is queued to an object that lives on the user-interface thread and outlives the
    // run; the frame itself is looked at only there.
    QMetaObject::invokeMethod(&m_handOverCall, "run", Qt::BlockingQueuedConnection);
    m_fence.load(std::memory_order_acquire);
    m_handOver = nullptr;
    return m_handOverRan;
}

void THandOverCall::run() {
    m_worker->runHandOver();
}

void TBackgroundWorker::runHandOver() {
    m_fence.load(std::memory_order_acquire);
    // Whatever happens here is seen by the worker once its call returns.
    struct Release {
        std::atomic<int> &fence;
        ~Release() { fence.store(2, std::memory_order_release); }
    } release{m_fence};
    if (cancelled() || !m_frame || !m_handOver)
        return;
    m_handOverRan = true;
    try {
        (*m_handOver)();
    } catch (...) {
        m_outcome.raised = std::current_exception();
        m_outcome.fail(currentErrorText());
    }
    // The frame is all that is touched here; check it again after the frame's own code ran.
    if (m_frame)
        m_frame->finishBackgroundLoad(m_outcome, kind);
}

RecordsetPtr TBackgroundWorker::requestRecordset(const std::string &method,
                                                 const std::string &param, const char *caption,
                                                 TLoadOutcome &outcome) {
    if (cancelled()) {
        outcome.fail({});
        return nullptr;
    }
    Variant reply;
    std::string error;
    if (BussinessMethod(method, param, reply, error) < 0) {
        if (!error.empty())
            outcome.messages.emplace_back(
                error, QCoreApplication::translate("ProgressFrame", caption).toStdString());
        outcome.fail(error.empty() ? methodFailedText(method) : error);
        return nullptr;
    }
    if (cancelled()) {
        outcome.fail({});
        return nullptr;
    }
    std::string reason;
    RecordsetPtr recordset = XmlToRecordSet(reply.takeString(), &reason);
    if (!recordset)
        outcome.fail(unreadableReplyText(method, reason));
    return recordset;
}

TBackgroundWorker::TRequestAside::TRequestAside(TBackgroundWorker &worker, std::string method,
                                                std::string param, const char *caption)
    : m_worker(worker) {
    m_thread = std::thread([this, method = std::move(method), param = std::move(param), caption] {
        TGatewayThreadScope gateway;
        try {
            m_recordset = m_worker.requestRecordset(method, param, caption, m_outcome);
        } catch (...) {
            m_outcome.raised = std::current_exception();
            m_outcome.fail(currentErrorText());
        }
    });
}

TBackgroundWorker::TRequestAside::~TRequestAside() {
    // Reached without take() only when the worker's own request raised: still waited for, the
    // thread uses this object.
    if (m_thread.joinable())
        m_thread.join();
}

RecordsetPtr TBackgroundWorker::TRequestAside::take() {
    m_thread.join();
    TLoadOutcome &outcome = m_worker.m_outcome;
    if (!m_outcome.ok)
        outcome.fail(m_outcome.error);
    for (auto &message : m_outcome.messages)
        outcome.messages.push_back(std::move(message));
    if (m_outcome.raised && !outcome.raised)
        outcome.raised = m_outcome.raised;
    return std::move(m_recordset);
}

double TBackgroundWorker::businessDate() {
    m_outcome.businessDate = GetBusinessDate(m_databaseDate);
    return m_outcome.businessDate;
}

int TBackgroundWorker::liveCount() {
    return static_cast<int>(liveWorkers().size());
}

bool TBackgroundWorker::stopAll(std::chrono::milliseconds limit) {
    g_unloading.store(true);
    const QDeadlineTimer deadline(limit);
    for (TBackgroundWorker *worker : liveWorkers())
        worker->Cancel();
    bool allEnded = false;
    for (;;) {
        // A copy: deleting a worker takes it out of the list.
        const std::vector<TBackgroundWorker *> workers = liveWorkers();
        for (TBackgroundWorker *worker : workers) {
            // A worker blocked in its hand-over waits for this thread: run its queued call now,
            // which sees the unload and returns at once.
            QCoreApplication::sendPostedEvents(&worker->m_handOverCall, QEvent::MetaCall);
            if (worker->wait(QDeadlineTimer(0))) {
                worker->settle();
                delete worker;
            }
        }
        if (liveWorkers().empty()) {
            allEnded = true;
            break;
        }
        if (deadline.hasExpired())
            break;
        liveWorkers().front()->wait(QDeadlineTimer(std::min<qint64>(5, deadline.remainingTime())));
    }
    g_unloading.store(false);
    return allEnded;
}
