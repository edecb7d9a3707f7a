<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>BaseDialogForm</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ChartToolTips</name>
    <message>
        <source>%1：%2 个账套</source>
        <translation>%1: %2 account sets</translation>
    </message>
    <message>
        <source>%1：%2 个账套，占 %3%</source>
        <translation>%1: %2 account sets, %3%</translation>
    </message>
    <message>
        <source>%1：示例高度，尚未加载</source>
        <translation>%1: sample height, not loaded yet</translation>
    </message>
</context>
<context>
    <name>DateText</name>
    <message>
        <source>日期超出范围：%1</source>
        <translation>Date out of range: %1</translation>
    </message>
    <message>
        <source>“%1”不是有效的日期（格式 yyyy-MM-dd）</source>
        <translation>“%1” is not a valid date (format yyyy-MM-dd)</translation>
    </message>
</context>
<context>
    <name>EventGuard</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>Gateway</name>
    <message>
        <source>业务方法 %1 执行出错：%2</source>
        <translation>Business method %1 failed: %2</translation>
    </message>
    <message>
        <source>业务方法 %1 的%2</source>
        <translation>Business method %1: %2</translation>
    </message>
    <message>
        <source>业务服务未启动，无法执行业务方法 %1</source>
        <translation>The business service is not running; business method %1 cannot run</translation>
    </message>
    <message>
        <source>未知异常</source>
        <translation>unknown exception</translation>
    </message>
</context>
<context>
    <name>IniDocument</name>
    <message>
        <source>锁定设置文件“%1”失败：%2</source>
        <translation>Locking the settings file “%1” failed: %2</translation>
    </message>
    <message>
        <source>保存设置文件“%1”失败：%2</source>
        <translation>Saving the settings file “%1” failed: %2</translation>
    </message>
    <message>
        <source>读取设置文件“%1”失败：%2</source>
        <translation>Reading the settings file “%1” failed: %2</translation>
    </message>
    <message>
        <source>设置文件的节名无效：“%1”</source>
        <translation>Invalid section name in the settings file: “%1”</translation>
    </message>
    <message>
        <source>设置文件的键名无效：“%1”</source>
        <translation>Invalid key name in the settings file: “%1”</translation>
    </message>
    <message>
        <source>设置文件的值不能含有换行：“%1”</source>
        <translation>A settings file value cannot contain a line break: “%1”</translation>
    </message>
    <message>
        <source>保存设置文件“%1”失败：内容将超过 %2 MiB 的上限</source>
        <translation>Saving the settings file “%1” failed: the content would exceed the limit of %2 MiB</translation>
    </message>
</context>
<context>
    <name>LiquidateDialog</name>
    <message>
        <source>处理异常</source>
        <translation>Resolve exception</translation>
    </message>
    <message>
        <source>账套：</source>
        <translation>Account set:</translation>
    </message>
    <message>
        <source>错误号：</source>
        <translation>Error code:</translation>
    </message>
    <message>
        <source>异常信息：</source>
        <translation>Exception:</translation>
    </message>
    <message>
        <source>是否将该异常标记为已处理？</source>
        <translation>Mark this exception as resolved?</translation>
    </message>
    <message>
        <source>标记为已处理</source>
        <translation>Mark as resolved</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>未能将该异常标记为已处理：%1</source>
        <translation>The exception could not be marked as resolved: %1</translation>
    </message>
    <message>
        <source>业务服务没有应答</source>
        <translation>the business service did not answer</translation>
    </message>
    <message>
        <source>没有找到待处理的该项异常（账套 %1，错误号 %2），可能已处理。</source>
        <translation>No open exception was found for account set %1, error code %2; it may have been resolved already.</translation>
    </message>
</context>
<context>
    <name>Module</name>
    <message>
        <source>创建窗口失败</source>
        <translation>Creating the window failed</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>模块启动失败</source>
        <translation>The module failed to start</translation>
    </message>
</context>
<context>
    <name>SelectForm</name>
    <message>
        <source>新增筛选项</source>
        <translation>Add condition</translation>
    </message>
    <message>
        <source>等于</source>
        <translation>equals</translation>
    </message>
    <message>
        <source>不等于</source>
        <translation>does not equal</translation>
    </message>
    <message>
        <source>开头是</source>
        <translation>starts with</translation>
    </message>
    <message>
        <source>结尾是</source>
        <translation>ends with</translation>
    </message>
    <message>
        <source>包含</source>
        <translation>contains</translation>
    </message>
    <message>
        <source>不包含</source>
        <translation>does not contain</translation>
    </message>
    <message>
        <source>大于</source>
        <translation>greater than</translation>
    </message>
    <message>
        <source>小于</source>
        <translation>less than</translation>
    </message>
    <message>
        <source>筛选条件设置</source>
        <translation>Filter conditions</translation>
    </message>
    <message>
        <source>筛选条件未能保存：%1</source>
        <translation>The filter conditions could not be saved: %1</translation>
    </message>
</context>
<context>
    <name>SharedSettings</name>
    <message>
        <source>无法创建共享设置块%1</source>
        <translation>Cannot create the shared settings block %1</translation>
    </message>
    <message>
        <source>无法打开或创建共享设置块%1</source>
        <translation>Cannot open or create the shared settings block %1</translation>
    </message>
    <message>
        <source>无法读取共享设置块%1的属性</source>
        <translation>Cannot read the attributes of the shared settings block %1</translation>
    </message>
    <message>
        <source>共享设置块%1不是共享内存对象</source>
        <translation>The shared settings block %1 is not a shared memory object</translation>
    </message>
    <message>
        <source>共享设置块%1属于其他用户（uid %2）</source>
        <translation>The shared settings block %1 belongs to another user (uid %2)</translation>
    </message>
    <message>
        <source>共享设置块%1的权限为 %2，同组或其他用户可以写入，拒绝使用</source>
        <translation>The shared settings block %1 has mode %2: group or others may write it; refused</translation>
    </message>
    <message>
        <source>共享设置块%1只有 %2 字节，不足 %3 字节</source>
        <translation>The shared settings block %1 has only %2 bytes, fewer than %3</translation>
    </message>
</context>
<context>
    <name>TChart</name>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>以图表查看</source>
        <translation>View as chart</translation>
    </message>
    <message>
        <source>以表格查看</source>
        <translation>View as table</translation>
    </message>
</context>
<context>
    <name>TChartSeriesTable</name>
    <message>
        <source>数值</source>
        <translation>Value</translation>
    </message>
</context>
<context>
    <name>TFrameProgress</name>
    <message>
        <source>做账进度</source>
        <translation>Bookkeeping progress</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
</context>
<context>
    <name>TFrameZZJDZL</name>
    <message>
        <source> 做账进度总览</source>
        <translation> Bookkeeping progress overview</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
</context>
<context>
    <name>qvPubUtils</name>
    <message>
        <source>获取参数</source>
        <translation>Reading parameters</translation>
    </message>
    <message>
        <source>&lt;全部&gt;</source>
        <translation>&lt;All&gt;</translation>
    </message>
</context>
</TS>
