/*
 * Marks one exception of the current business date as resolved, after confirmation. The request is
 * built first, then ConfirmLiquidate is asked, and a yes sends the request to the service. The
 * reply's row count field decides between success and a message, and exceptions become a message
 * as well.
 */
#include <QCoreApplication>
#include <exception>

#include "host/libs/HostBusinessDate.h"
#include "host/libs/HostReply.h"
#include "host/libs/LiquidateDialog.h"
#include "host/libs/qvLiquidateExports.h"
#include "hostapi/core/XmlEscape.h"
#include "hostapi/keloLib.h"

extern "C" {

void QV_STDCALL SetLiquidateConfirmHook(LiquidateConfirmHook hook, void *context) {
    SetConfirmLiquidateHook(hook, context);
}

bool QV_STDCALL LiquidateUseInput(std::int32_t accountSet, std::int32_t errCode, QString *errText,
                                  QString *message) {
    // Stores the reason when the caller wants one and yields false, so each failing path can
    // return it directly. Declining bypasses it, which keeps the message untouched in that case.
    auto fail = [message](const QString &text) {
        if (message)
            *message = text;
        return false;
    };
    try {
        // A text the request cannot carry is refused before anyone is asked.
        const std::string text = errText ? errText->toStdString() : std::string();
        // Trunc drops the time of day, so the service receives a whole day number.
        const std::string request = "<Param Ywrq=\"" + std::to_string(Trunc(HostBusinessDate())) +
                                    "\" Ztbh=\"" + std::to_string(accountSet) + "\" ErrCode=\"" +
                                    std::to_string(errCode) + "\" ErrText=\"" +
                                    escapeXmlAttribute(text) + "\"/>";
        // Nothing is written unless the user asks for it: the database may be one the host
        // only shows.
        if (!ConfirmLiquidate(accountSet, errCode, errText ? *errText : QString()))
            return false;
        std::string error;
        const RecordsetPtr reply = CallForRecordset("Liquidate_Exception", request, error);
        // A null reply means the call failed; an empty error text is replaced by a general one so
        // that the user does not see a blank reason.
        if (!reply)
            return fail(
                QCoreApplication::translate("LiquidateDialog", "未能将该异常标记为已处理：%1")
                    .arg(error.empty()
                             ? QCoreApplication::translate("LiquidateDialog", "业务服务没有应答")
                             : QString::fromStdString(error)));
        const int countField = reply->fieldIndex("l_count");
        // An answer alone is not success: no row, no l_count column or a count of 0 all mean that
        // nothing was resolved.
        if (reply->RecordCount() <= 0 || countField < 0 || reply->value(countField).toInt() <= 0)
            return fail(QCoreApplication::translate(
                            "LiquidateDialog",
                            "没有找到待处理的该项异常（账套 %1，错误号 %2），可能已处理。")
                            .arg(accountSet)
                            .arg(errCode));
        return true;
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
}
}
