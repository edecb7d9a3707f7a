#pragma once

// Answers the clearing library's confirmation dialog for a test: the library is found by name
// as the module finds it, and the hook is removed again when this goes.

#include <QString>
#include <cstdint>
#include <vector>

#include "host/libs/qvLiquidateExports.h"
#include "hostapi/keloLib.h"

class LiquidateConfirm {
public:
    struct Asked {
        std::int32_t accountSet;
        std::int32_t errCode;
        QString errText;
    };

    explicit LiquidateConfirm(bool answer = true) : m_answer(answer) {
        m_set = reinterpret_cast<decltype(&SetLiquidateConfirmHook)>(
            GetLibProcAddress("qvLiquidate.dll", "SetLiquidateConfirmHook"));
        if (m_set)
            m_set(&LiquidateConfirm::answer, this);
    }
    ~LiquidateConfirm() {
        if (m_set)
            m_set(nullptr, nullptr);
    }
    LiquidateConfirm(const LiquidateConfirm &) = delete;
    LiquidateConfirm &operator=(const LiquidateConfirm &) = delete;

    bool installed() const { return m_set != nullptr; }
    void setAnswer(bool answer) { m_answer = answer; }
    const std::vector<Asked> &asked() const { return m_asked; }

private:
    static bool answer(void *context, std::int32_t accountSet, std::int32_t errCode,
                       const QString *errText) {
        auto *self = static_cast<LiquidateConfirm *>(context);
        self->m_asked.push_back({accountSet, errCode, errText ? *errText : QString()});
        return self->m_answer;
    }

    decltype(&SetLiquidateConfirmHook) m_set = nullptr;
    bool m_answer;
    std::vector<Asked> m_asked;
};
