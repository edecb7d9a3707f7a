/*
 * Checks the gateway that carries a business call from its callers to the one provider installed
 * at the time. BussinessMethod parses the request, passes it to the provider and returns its
 * result and reply; failures, exceptions included, come back as a negative result with a text.
 * SetBusinessService swaps the provider while other threads may be calling, and returns only when
 * the calls using the old one have ended. The providers here are small fakes that count or hold up
 * calls to make this visible.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "hostapi/keloLib.h"

namespace {

// Echoes the request's attributes as "name=value;" pairs; "Throw" throws, "Fail" fails.
class EchoService : public IBusinessService {
public:
    // Answers with an error, so a gateway that used the text entry instead of invoke() would fail
    // the tests.
    int call(const std::string &, const std::string &, std::string &, std::string &error) override {
        error = "call() is not the gateway's entry";
        return -99;
    }
    int invoke(const std::string &method, const BusinessRequest &request, std::string &reply,
               std::string &error) override {
        // Counted before any failure, so calls that throw or fail count as having reached the
        // provider.
        ++calls;
        if (method == "Throw")
            throw std::runtime_error("boom");
        if (method == "ThrowInt")
            throw 42;
        if (method == "Fail") {
            error = "未知的业务方法：Fail";
            return -2;
        }
        for (const auto &[name, value] : request.attributes)
            reply += name + "=" + value + ";";
        return 3;
    }
    void threadAttach() override { ++attached; }
    void threadDetach() override { ++detached; }

    // Atomic because several worker threads call and attach at the same time.
    std::atomic<int> calls{0}, attached{0}, detached{0};
};

// Only the text entry point: what a provider written against the first interface has.
class TextOnlyService : public IBusinessService {
public:
    // Shows both arguments in the reply. The inherited invoke() has to bring the call here.
    int call(const std::string &method, const std::string &param, std::string &reply,
             std::string &) override {
        reply = method + "|" + param;
        return 0;
    }
};

// Installs a provider for one scope. It must be declared after the provider, so that it is
// destroyed first and the gateway no longer holds a pointer to a dead object.
struct ServiceGuard {
    explicit ServiceGuard(IBusinessService *s) { SetBusinessService(s); }
    ~ServiceGuard() { SetBusinessService(nullptr); }
};

TEST(Gateway, PassesTheParsedAttributesAndReturnsTheReplyText) {
    EchoService service;
    ServiceGuard guard(&service);
    Variant reply;
    std::string error;
    // The provider's own result, 3, comes back unchanged.
    EXPECT_EQ(BussinessMethod("Any", R"(<Param Ywrq="46013" Name="a&amp;b"/>)", reply, error), 3);
    EXPECT_EQ(reply.type(), VarType::Text);
    // The attributes come in order of their names, not as written, and the entity is already
    // resolved.
    EXPECT_EQ(reply.toString(), "Name=a&b;Ywrq=46013;");
}

TEST(Gateway, AProviderWithOnlyTheTextEntryGetsTheRequestText) {
    TextOnlyService service;
    ServiceGuard guard(&service);
    Variant reply;
    std::string error;
    EXPECT_EQ(BussinessMethod("M", "<Param a='1'/>", reply, error), 0);
    // The text arrives as the caller wrote it, single quotes included, not rebuilt from the parsed
    // attributes.
    EXPECT_EQ(reply.toString(), "M|<Param a='1'/>");
}

TEST(Gateway, FailuresAreResultsBelowZeroWithAText) {
    EchoService service;
    struct Case {
        const char *what;
        IBusinessService *provider;
        const char *method;
        const char *param;
        const char *errorPart;
    } cases[] = {
        {"no provider", nullptr, "ProcessOverview", "<Param Ywrq='1'/>", "业务服务未启动"},
        {"throws std::exception", &service, "Throw", "<Param/>", "boom"},
        {"throws something else", &service, "ThrowInt", "<Param/>", "未知异常"},
        {"unknown method", &service, "Fail", "<Param/>", "未知的业务方法"},
        {"malformed request", &service, "Any", "<Param Ywrq='1'", "不是合法的XML"},
    };
    for (const Case &c : cases) {
        ServiceGuard guard(c.provider);
        // A marker value: a failed call must leave the caller's reply as it was.
        Variant reply = Variant("unchanged");
        std::string error;
        EXPECT_LT(BussinessMethod(c.method, c.param, reply, error), 0) << c.what;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(reply.toString(), "unchanged") << c.what;
    }
    // The malformed request never reached the provider.
    EXPECT_EQ(service.calls.load(), 3);
}

// Removing the provider waits for the calls that use it, so the host may destroy it right
// after.
TEST(Gateway, RemovingTheProviderWaitsForCallsInFlight) {
    // Holds a call inside the provider: it announces its entry, then waits until the test releases
    // it.
    class SlowService : public IBusinessService {
    public:
        int call(const std::string &, const std::string &, std::string &, std::string &) override {
            {
                std::unique_lock lock(mutex);
                entered = true;
                changed.notify_all();
                changed.wait(lock, [&] { return released; });
            }
            // Set as the last step before returning, so a remover that reads true has waited for
            // the call to get through.
            finished = true;
            return 0;
        }
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false, released = false;
        std::atomic<bool> finished{false};
    } service;

    SetBusinessService(&service);
    std::thread caller([] {
        Variant reply;
        std::string error;
        BussinessMethod("Slow", "<Param/>", reply, error);
    });
    {
        std::unique_lock lock(service.mutex);
        // The removal must not start before the call is inside the provider, or there would be
        // nothing to wait for.
        service.changed.wait(lock, [&] { return service.entered; });
    }
    std::atomic<bool> finishedWhenRemoved{false};
    std::thread remover([&] {
        SetBusinessService(nullptr);
        // Read right after the removal returns: false would mean it came back while the call was
        // still running.
        finishedWhenRemoved = service.finished.load();
    });
    // Give a remover that does not wait every chance to return early.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard lock(service.mutex);
        // Changed under the mutex the waiting call uses, so the wake-up that follows cannot be
        // missed.
        service.released = true;
    }
    service.changed.notify_all();
    remover.join();
    caller.join();
    EXPECT_TRUE(finishedWhenRemoved.load());
}

TEST(Gateway, CallsFromManyThreadsWhileTheProviderIsReplaced) {
    EchoService first, second;
    SetBusinessService(&first);
    std::atomic<bool> stop{false};
    std::atomic<int> ok{0}, failed{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 6; ++t) {
        workers.emplace_back([&] {
            // Each worker stays attached for its whole life, while the provider changes underneath
            // it.
            TGatewayThreadScope scope;
            while (!stop) {
                Variant reply;
                std::string error;
                // Both outcomes are right here: a call that falls in a moment without a provider
                // fails with a text, any other is answered in full.
                if (BussinessMethod("Any", "<Param n='1'/>", reply, error) >= 0) {
                    EXPECT_EQ(reply.toString(), "n=1;");
                    ++ok;
                } else {
                    EXPECT_FALSE(error.empty());
                    ++failed;
                }
            }
        });
    }
    // All six must be attached before the first swap. A late one would attach to the second
    // provider or to none, and the count of 6 below would not hold.
    while (first.attached.load() < 6)
        std::this_thread::yield();
    for (int i = 0; i < 300; ++i) {
        // Goes round none, second, first. The first step (0) removes the provider, and the last
        // one (299, remainder 2) installs the first again.
        SetBusinessService(i % 3 == 0 ? nullptr : (i % 3 == 1 ? &second : &first));
        std::this_thread::yield();
    }
    SetBusinessService(&first);
    // The swaps may be over before the workers got much done, so the test waits for a fair number
    // of answered calls before it stops them.
    while (ok.load() < 100)
        std::this_thread::yield();
    stop = true;
    for (std::thread &w : workers)
        w.join();
    SetBusinessService(nullptr);
    EXPECT_GT(ok.load(), 0);
    // A failed call reached no provider and an answered one reached exactly one, so the calls of
    // both add up to the successes.
    EXPECT_EQ(first.calls + second.calls, ok.load());
    // Every attach went to the provider installed at the time; no detach reached another one.
    EXPECT_EQ(first.attached.load(), 6);
    // May be lower: a worker whose provider was replaced in the meantime does not detach from it.
    EXPECT_LE(first.detached.load(), first.attached.load());
    EXPECT_EQ(second.detached.load(), 0);
}

TEST(Gateway, ThreadScopeAttachesAndDetachesTheSameProvider) {
    EchoService a, b;
    SetBusinessService(&a);
    {
        TGatewayThreadScope scope;
        EXPECT_EQ(a.attached.load(), 1);
    }
    EXPECT_EQ(a.detached.load(), 1);
    {
        TGatewayThreadScope scope;
        SetBusinessService(&b);  // replaced while the thread is attached
    }
    // Still 1 from the first scope: the second one ended after its provider was replaced, so it
    // told neither a nor b.
    EXPECT_EQ(a.detached.load(), 1);
    EXPECT_EQ(b.detached.load(), 0);
    SetBusinessService(nullptr);
    TGatewayThreadScope none;  // no provider: nothing to attach to
}

}  // namespace
