#pragma once

#include <string>

// The title bar's tooltip texts for a load that failed, in the chosen language.

// "业务方法 <method> 执行失败": the gateway gave no text of its own.
std::string methodFailedText(const std::string &method);
// "业务方法 <method> 的返回无法读取：<reason>".
std::string unreadableReplyText(const std::string &method, const std::string &reason);
