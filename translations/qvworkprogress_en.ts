<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AccountSetAction</name>
    <message>
        <source>新增</source>
        <translation>New</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>复核</source>
        <translation>Verify</translation>
    </message>
    <message>
        <source>取消复核</source>
        <translation>Cancel verification</translation>
    </message>
    <message>
        <source>撤回</source>
        <translation>Withdraw</translation>
    </message>
</context>
<context>
    <name>AccountSetDialog</name>
    <message>
        <source>账套号：</source>
        <translation>Account set no.:</translation>
    </message>
    <message>
        <source>账套名称：</source>
        <translation>Account set name:</translation>
    </message>
    <message>
        <source>负责人：</source>
        <translation>Person in charge:</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>AccountSetList</name>
    <message>
        <source>业务方法 %1 执行失败</source>
        <translation>Business method %1 failed</translation>
    </message>
    <message>
        <source>业务方法 %1 的应答无法读取：%2</source>
        <translation>The answer of business method %1 cannot be read: %2</translation>
    </message>
    <message>
        <source>数据库的“用户列表”中没有用户</source>
        <translation>The database&apos;s “用户列表” has no users</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>“用户列表”中没有用户 %1；可用的用户：%2</source>
        <translation>“用户列表” has no user %1; the users: %2</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>账套号</source>
        <translation>Set no.</translation>
    </message>
    <message>
        <source>账套</source>
        <translation>Account set</translation>
    </message>
    <message>
        <source>负责人</source>
        <translation>In charge</translation>
    </message>
    <message>
        <source>查询账套</source>
        <translation>Reading account sets</translation>
    </message>
    <message>
        <source>复核</source>
        <translation>Verified</translation>
    </message>
    <message>
        <source>新建账套</source>
        <translation>New account set</translation>
    </message>
    <message>
        <source>编辑账套</source>
        <translation>Edit account set</translation>
    </message>
    <message>
        <source>删除账套</source>
        <translation>Delete account set</translation>
    </message>
    <message>
        <source>撤回</source>
        <translation>Withdraw</translation>
    </message>
    <message>
        <source>取消复核</source>
        <translation>Cancel verification</translation>
    </message>
    <message>
        <source>没有选中的账套</source>
        <translation>No account set is selected</translation>
    </message>
    <message>
        <source>（已移除）</source>
        <translation>(removed)</translation>
    </message>
    <message>
        <source>操作记录</source>
        <translation>History</translation>
    </message>
    <message>
        <source>批量复核</source>
        <translation>Batch verify</translation>
    </message>
    <message>
        <source>（其中本人修改的 %1 个；其余没有待复核的修改）</source>
        <translation> (%1 of them your own changes; the others had no change awaiting verification)</translation>
    </message>
    <message>
        <source>账套 %1：%2</source>
        <translation>Account set %1: %2</translation>
    </message>
    <message>
        <source>在数据库服务器上以登录角色 %1 操作，不能另指定用户 %2</source>
        <translation>On a database server the login role %1 is the user; another user %2 cannot be given</translation>
    </message>
    <message>
        <source>查看账套</source>
        <translation>View account set</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>修改人</source>
        <translation>Modified by</translation>
    </message>
    <message>
        <source>复核人</source>
        <translation>Verified by</translation>
    </message>
    <message>
        <source>账套 %1 已%2，不能编辑</source>
        <translation>Account set %1 is %2 and cannot be edited</translation>
    </message>
    <message>
        <source>账套 %1 的内容没有变化，未保存</source>
        <translation>Account set %1 has not changed; nothing saved</translation>
    </message>
    <message>
        <source>账套 %1 已%2</source>
        <translation>Account set %1 is %2</translation>
    </message>
    <message>
        <source>账套 %1 的修改是您（%2）做的，不能由您%3：修改与复核须由不同的人完成。</source>
        <translation>The change of account set %1 is yours (%2), so you cannot %3 it: a change and its verification need different people.</translation>
    </message>
    <message>
        <source>账套 %1 没有待复核的修改（%2）</source>
        <translation>Account set %1 has no change awaiting verification (%2)</translation>
    </message>
    <message>
        <source>账套 %1 没有可撤回的修改</source>
        <translation>Account set %1 has no change to withdraw</translation>
    </message>
    <message>
        <source>账套 %1 未复核，无需取消</source>
        <translation>Account set %1 is not verified; nothing to cancel</translation>
    </message>
    <message>
        <source>操作记录 - 账套 %1</source>
        <translation>History - account set %1</translation>
    </message>
    <message>
        <source>请先选择要复核的账套</source>
        <translation>Select the account sets to verify first</translation>
    </message>
    <message>
        <source>已复核 %1 个账套，拒绝 %2 个</source>
        <translation>Verified %1 account sets, refused %2</translation>
    </message>
    <message>
        <source>正在保存，请稍候...</source>
        <translation>Saving, please wait...</translation>
    </message>
    <message>
        <source>正在加载账套列表，请稍候...</source>
        <translation>Loading the account sets, please wait...</translation>
    </message>
    <message>
        <source>正在批量复核，请稍候...</source>
        <translation>Verifying the selection, please wait...</translation>
    </message>
    <message>
        <source>；已取消，未执行 %1 个</source>
        <translation>; cancelled, %1 not done</translation>
    </message>
    <message>
        <source>；出错，未执行 %1 个</source>
        <translation>; failed, %1 not done</translation>
    </message>
</context>
<context>
    <name>AccountSetState</name>
    <message>
        <source>未复核</source>
        <translation>unverified</translation>
    </message>
    <message>
        <source>复核</source>
        <translation>verified</translation>
    </message>
    <message>
        <source>新增</source>
        <translation>new</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>modified</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>deleted</translation>
    </message>
    <message>
        <source>作废</source>
        <translation>void</translation>
    </message>
</context>
<context>
    <name>AccountSetVerb</name>
    <message>
        <source>复核</source>
        <translation>verify</translation>
    </message>
    <message>
        <source>取消复核</source>
        <translation>cancel the verification of</translation>
    </message>
</context>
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
    <name>BaseListFrame</name>
    <message>
        <source>序号</source>
        <translation>#</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>查看</source>
        <translation>View</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>复核</source>
        <translation>Verify</translation>
    </message>
    <message>
        <source>取消复核</source>
        <translation>Cancel verification</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>撤回</source>
        <translation>Withdraw</translation>
    </message>
    <message>
        <source>正在努力为您筛选数据，请稍候...</source>
        <translation>Filtering the data, please wait...</translation>
    </message>
    <message>
        <source>筛选数据成功</source>
        <translation>Data filtered</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>✓</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>未复核,复核,新增,修改,删除,作废</source>
        <translation>Unverified,Verified,New,Modified,Deleted,Void</translation>
    </message>
    <message>
        <source>修改人</source>
        <translation>Maker</translation>
    </message>
    <message>
        <source>复核人</source>
        <translation>Checker</translation>
    </message>
    <message>
        <source>列表的数据已经改变（重新加载或筛选），请重新操作</source>
        <translation>The list&apos;s data has changed (reloaded or filtered); please do it again</translation>
    </message>
    <message>
        <source>共 %1 条 · 已选 %2 条</source>
        <translation>%1 records · %2 selected</translation>
    </message>
    <message>
        <source> · 已筛选</source>
        <translation> · filtered</translation>
    </message>
    <message>
        <source>复制选中行（含标题）</source>
        <translation>Copy selected rows (with titles)</translation>
    </message>
    <message>
        <source>导出…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Excel 工作簿 (*.xlsx);;CSV 文件（UTF-8） (*.csv)</source>
        <translation>Excel workbook (*.xlsx);;CSV file (UTF-8) (*.csv)</translation>
    </message>
    <message>
        <source>无法导出到 %1：只能导出为 .xlsx 或 .csv 文件</source>
        <translation>Cannot export to %1: only .xlsx or .csv files can be written</translation>
    </message>
    <message>
        <source>列表没有数据可导出</source>
        <translation>The list has no data to export</translation>
    </message>
    <message>
        <source>列表.xlsx</source>
        <translation>List.xlsx</translation>
    </message>
    <message>
        <source>正在导出 %1 条记录…</source>
        <translation>Exporting %1 records…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>已导出 %1 条记录到 %2</source>
        <translation>Exported %1 records to %2</translation>
    </message>
    <message>
        <source>记录超过一个工作表的行数上限（%1 行），已分为 %2 个工作表</source>
        <translation>The records exceed a worksheet&apos;s row limit (%1 rows) and were split into %2 worksheets</translation>
    </message>
</context>
<context>
    <name>BusinessRequest</name>
    <message>
        <source>请求参数 %1 的值含有 XML 无法表示的字符（“&amp;%2;”）</source>
        <translation>The value of request parameter %1 holds a character XML cannot represent (“&amp;%2;”)</translation>
    </message>
    <message>
        <source>请求参数 %1 的值含有无效的实体引用（“%2”）</source>
        <translation>The value of request parameter %1 holds an invalid entity reference (“%2”)</translation>
    </message>
    <message>
        <source>请求参数 %1 的值含有 XML 无法表示的字符（第 %2 字节）</source>
        <translation>The value of request parameter %1 holds a character XML cannot represent (byte %2)</translation>
    </message>
    <message>
        <source>请求参数含有 NUL 字符（第 %1 字节）</source>
        <translation>The request parameters hold a NUL character (byte %1)</translation>
    </message>
    <message>
        <source>请求参数不是合法的XML（%1，位置 %2）</source>
        <translation>The request parameters are not well-formed XML (%1, at %2)</translation>
    </message>
    <message>
        <source>请求参数只能有一个 Param 元素</source>
        <translation>The request parameters may hold only one Param element</translation>
    </message>
    <message>
        <source>请求参数的根元素应为 Param</source>
        <translation>The root element of the request parameters should be Param</translation>
    </message>
    <message>
        <source>请求参数的 Param 元素不应含有子元素</source>
        <translation>The Param element of the request parameters should have no child elements</translation>
    </message>
    <message>
        <source>请求参数重复：%1</source>
        <translation>Request parameter given twice: %1</translation>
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
    <message>
        <source>占全部账套 —</source>
        <translation>of all account sets: —</translation>
    </message>
    <message>
        <source>占全部账套 %1%</source>
        <translation>%1% of all account sets</translation>
    </message>
    <message>
        <source>%1：%2 个账套，%3</source>
        <translation>%1: %2 account sets, %3</translation>
    </message>
    <message>
        <source>%1 · %2：%3 个账套，%4</source>
        <translation>%1 · %2: %3 account sets, %4</translation>
    </message>
    <message>
        <source>%1：共 %2 个账套，%3</source>
        <translation>%1: %2 account sets in all, %3</translation>
    </message>
    <message>
        <source>%1：%2 个账套处于异常阶段，%3</source>
        <translation>%1: %2 account sets at the exception stage, %3</translation>
    </message>
</context>
<context>
    <name>ColumnVisibilityMenu</name>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
</context>
<context>
    <name>DataSet</name>
    <message>
        <source>数据集 &quot;%1&quot; 没有记录集，无法排序</source>
        <translation>Dataset &quot;%1&quot; has no recordset and cannot be sorted</translation>
    </message>
    <message>
        <source>数据集 &quot;%1&quot; 没有记录集，无法筛选</source>
        <translation>Dataset &quot;%1&quot; has no recordset and cannot be filtered</translation>
    </message>
    <message>
        <source>数据集 &quot;%1&quot; 没有记录集，无法打开</source>
        <translation>Dataset &quot;%1&quot; has no recordset and cannot be opened</translation>
    </message>
    <message>
        <source>（未命名）</source>
        <translation>(unnamed)</translation>
    </message>
    <message>
        <source>数据集 &quot;%1&quot; 未打开</source>
        <translation>Dataset &quot;%1&quot; is not open</translation>
    </message>
    <message>
        <source>数据集 &quot;%1&quot; 的记录号 %2 超出范围（1..%3）</source>
        <translation>Record number %2 of dataset &quot;%1&quot; is out of range (1..%3)</translation>
    </message>
    <message>
        <source>数据集 &quot;%1&quot; 为空，无法删除记录</source>
        <translation>Dataset &quot;%1&quot; is empty; no record can be deleted</translation>
    </message>
    <message>
        <source>数据集 &quot;%1&quot; 当前没有记录，无法删除</source>
        <translation>Dataset &quot;%1&quot; has no current record to delete</translation>
    </message>
    <message>
        <source>数据集 &quot;%1&quot; 中书签所指的记录已不存在</source>
        <translation>The record a bookmark of dataset &quot;%1&quot; points to no longer exists</translation>
    </message>
    <message>
        <source>数据集 &quot;%1&quot; 没有序号为 %2 的字段</source>
        <translation>Dataset &quot;%1&quot; has no field number %2</translation>
    </message>
    <message>
        <source>数据集 &quot;%1&quot; 中没有字段 &quot;%2&quot;</source>
        <translation>Dataset &quot;%1&quot; has no field &quot;%2&quot;</translation>
    </message>
    <message>
        <source>数据集 &quot;%1&quot; 的记录号 %2 超出范围</source>
        <translation>Record number %2 of dataset &quot;%1&quot; is out of range</translation>
    </message>
    <message>
        <source>数据集 &quot;%1&quot; 的定位缺少关键字段</source>
        <translation>The locate on dataset &quot;%1&quot; names no key field</translation>
    </message>
    <message>
        <source>数据集 &quot;%1&quot; 的定位有 %2 个关键字段，但键值不是 %3 个元素的数组</source>
        <translation>The locate on dataset &quot;%1&quot; has %2 key fields, but the key value is no array of %3 elements</translation>
    </message>
    <message>
        <source>数据集 &quot;%1&quot; 已打开，不能再定义字段</source>
        <translation>Dataset &quot;%1&quot; is open; its fields cannot be defined any more</translation>
    </message>
    <message>
        <source>数据集 &quot;%1&quot; 尚未定义字段</source>
        <translation>Dataset &quot;%1&quot; has no fields defined</translation>
    </message>
    <message>
        <source>数据集 &quot;%1&quot; 尚未定义字段，无法打开</source>
        <translation>Dataset &quot;%1&quot; has no fields defined and cannot be opened</translation>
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
    <name>DemoDatabase</name>
    <message>
        <source>文件已存在：%1（--demo-accounts 只新建演示数据库）</source>
        <translation>The file exists already: %1 (--demo-accounts only makes a new demo database)</translation>
    </message>
    <message>
        <source>无法创建文件夹：%1</source>
        <translation>Cannot create the folder: %1</translation>
    </message>
    <message>
        <source>文件夹不存在：%1</source>
        <translation>The folder does not exist: %1</translation>
    </message>
    <message>
        <source>无法读取演示数据库：%1</source>
        <translation>Cannot read the demo database: %1</translation>
    </message>
    <message>
        <source>正在生成演示数据库（%1 个账套）…</source>
        <translation>Generating the demo database (%1 account sets)…</translation>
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
    <name>Field</name>
    <message>
        <source>字段 &quot;%1&quot;：%2</source>
        <translation>Field &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>数据集 &quot;%1&quot; 当前没有记录，无法读取字段 &quot;%2&quot;</source>
        <translation>Dataset &quot;%1&quot; has no current record; field &quot;%2&quot; cannot be read</translation>
    </message>
</context>
<context>
    <name>FilterOperator</name>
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
</context>
<context>
    <name>FrameLoadStatus</name>
    <message>
        <source>正在加载…</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>业务日期 %1 · 更新于 %2</source>
        <translation>Business date %1 · updated %2</translation>
    </message>
    <message>
        <source>加载失败</source>
        <translation>Load failed</translation>
    </message>
    <message>
        <source>加载失败，原因不明</source>
        <translation>Load failed, reason unknown</translation>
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
    <name>HistoryDialog</name>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>用户</source>
        <translation>User</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>操作前状态</source>
        <translation>State before</translation>
    </message>
    <message>
        <source>操作后状态</source>
        <translation>State after</translation>
    </message>
    <message>
        <source>版本</source>
        <translation>Version</translation>
    </message>
</context>
<context>
    <name>HostBusinessDate</name>
    <message>
        <source>无法读取数据库日期，使用本机时间：%1</source>
        <translation>Cannot read the database&apos;s date; using this machine&apos;s clock: %1</translation>
    </message>
</context>
<context>
    <name>HostCallback</name>
    <message>
        <source>（无效日期）</source>
        <translation>(invalid date)</translation>
    </message>
    <message>
        <source>FindActionCallBack：动作 %1（%2，%3） 序号 %4 日期 %5</source>
        <translation>FindActionCallBack: action %1 (%2, %3) index %4 date %5</translation>
    </message>
    <message>
        <source> 负责人 %1</source>
        <translation> person in charge %1</translation>
    </message>
</context>
<context>
    <name>HostClickDriver</name>
    <message>
        <source>%1 %2 的视图未能打开或加载</source>
        <translation>The view of %1 %2 did not open or load</translation>
    </message>
</context>
<context>
    <name>HostMainWindow</name>
    <message>
        <source>qvhost — 做账进度</source>
        <translation>qvhost — Bookkeeping progress</translation>
    </message>
</context>
<context>
    <name>HostReply</name>
    <message>
        <source>%1 调用失败</source>
        <translation>%1 failed</translation>
    </message>
    <message>
        <source>%1 的返回数据无法读取：%2</source>
        <translation>The reply of %1 cannot be read: %2</translation>
    </message>
</context>
<context>
    <name>HostSession</name>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>业务日期：%1（Ywrq=%2）%3</source>
        <translation>Business date: %1 (Ywrq=%2)%3</translation>
    </message>
    <message>
        <source>，已生成当日演示数据</source>
        <translation>, the day&apos;s demo data generated</translation>
    </message>
</context>
<context>
    <name>HostSettingsBlock</name>
    <message>
        <source>无法生成共享设置块的名称</source>
        <translation>Cannot make the name of the shared settings block</translation>
    </message>
    <message>
        <source>无法创建共享设置块“%1”</source>
        <translation>Cannot create the shared settings block “%1”</translation>
    </message>
    <message>
        <source>无法映射共享设置块“%1”</source>
        <translation>Cannot map the shared settings block “%1”</translation>
    </message>
    <message>
        <source>无法写入颜色设置：%1</source>
        <translation>Cannot write the colour settings: %1</translation>
    </message>
</context>
<context>
    <name>HostSettingsFile</name>
    <message>
        <source>无法创建设置文件 %1：%2</source>
        <translation>Cannot create the settings file %1: %2</translation>
    </message>
    <message>
        <source>无法创建文件夹 %1：%2</source>
        <translation>Cannot create the folder %1: %2</translation>
    </message>
</context>
<context>
    <name>HostViewLoad</name>
    <message>
        <source>业务方法 %1 执行失败</source>
        <translation>Business method %1 failed</translation>
    </message>
    <message>
        <source>业务方法 %1 的返回无法读取：%2</source>
        <translation>The reply of business method %1 cannot be read: %2</translation>
    </message>
</context>
<context>
    <name>HostViewRequest</name>
    <message>
        <source>已完成</source>
        <translation>finished</translation>
    </message>
    <message>
        <source>未完成</source>
        <translation>unfinished</translation>
    </message>
</context>
<context>
    <name>HostViewWindow</name>
    <message>
        <source>账套号</source>
        <translation>Set no.</translation>
    </message>
    <message>
        <source>账套</source>
        <translation>Account set</translation>
    </message>
    <message>
        <source>负责人</source>
        <translation>In charge</translation>
    </message>
    <message>
        <source>阶段</source>
        <translation>Stage</translation>
    </message>
    <message>
        <source>未处理异常</source>
        <translation>Open exceptions</translation>
    </message>
    <message>
        <source>最后修改人</source>
        <translation>Last changed by</translation>
    </message>
    <message>
        <source>共 %1 个账套 · 更新于 %2</source>
        <translation>%1 account sets · updated %2</translation>
    </message>
    <message>
        <source>正在加载…</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source> · 正在加载…</source>
        <translation> · loading…</translation>
    </message>
    <message>
        <source>加载失败</source>
        <translation>Load failed</translation>
    </message>
    <message>
        <source> · 加载失败</source>
        <translation> · load failed</translation>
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
    <name>ListDatabase</name>
    <message>
        <source>无法创建文件夹：%1</source>
        <translation>Cannot create the folder: %1</translation>
    </message>
</context>
<context>
    <name>ListWindow</name>
    <message>
        <source>账套列表 - qvlist</source>
        <translation>Account sets - qvlist</translation>
    </message>
    <message>
        <source>命令</source>
        <translation>Commands</translation>
    </message>
    <message>
        <source>批量复核</source>
        <translation>Batch verify</translation>
    </message>
    <message>
        <source>操作记录</source>
        <translation>History</translation>
    </message>
    <message>
        <source>当前用户：%1（%2）</source>
        <translation>Current user: %1 (%2)</translation>
    </message>
    <message>
        <source>无法保存列表布局：%1</source>
        <translation>Cannot save the list layout: %1</translation>
    </message>
</context>
<context>
    <name>LoadErrorText</name>
    <message>
        <source>业务方法 %1 执行失败</source>
        <translation>Business method %1 failed</translation>
    </message>
    <message>
        <source>业务方法 %1 的返回无法读取：%2</source>
        <translation>The reply of business method %1 cannot be read: %2</translation>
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
    <name>ModuleLoader</name>
    <message>
        <source>无法加载模块：%1</source>
        <translation>Cannot load the module: %1</translation>
    </message>
    <message>
        <source>模块 %1 缺少入口函数</source>
        <translation>The module %1 lacks an entry point</translation>
    </message>
</context>
<context>
    <name>ModuleWindow</name>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
    <message>
        <source>模块无法创建视图：%1</source>
        <translation>The module cannot create the views: %1</translation>
    </message>
    <message>
        <source>%1 的图表无法读取</source>
        <translation>The chart of %1 cannot be read</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>视图 %1 不报告后台加载</source>
        <translation>View %1 does not report its background load</translation>
    </message>
    <message>
        <source>首次加载失败，未保存截图</source>
        <translation>The first load failed; no screenshot saved</translation>
    </message>
    <message>
        <source>首次加载在 %1 秒内未完成，未保存截图</source>
        <translation>The first load did not finish within %1 s; no screenshot saved</translation>
    </message>
    <message>
        <source>无法保存截图：%1</source>
        <translation>Cannot save the screenshot: %1</translation>
    </message>
    <message>
        <source>截图已保存：%1</source>
        <translation>Screenshot saved: %1</translation>
    </message>
</context>
<context>
    <name>OverviewFrame</name>
    <message>
        <source>已完成数</source>
        <translation>Finished</translation>
    </message>
    <message>
        <source>未完成数</source>
        <translation>Unfinished</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>ProgressFrame</name>
    <message>
        <source>后台加载异常结束</source>
        <translation>The background load ended abnormally</translation>
    </message>
    <message>
        <source>（上次成功加载的数据，最近一次加载失败）</source>
        <translation>(data of the last successful load; the latest load failed)</translation>
    </message>
    <message>
        <source>查询做账进度</source>
        <translation>Querying bookkeeping progress</translation>
    </message>
    <message>
        <source>账套</source>
        <translation>Account set</translation>
    </message>
    <message>
        <source>报错来源</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>估值表,批量做账,日终清算,公共数据,电子对账</source>
        <translation>Valuation table,Batch bookkeeping,End-of-day clearing,Public data,Electronic reconciliation</translation>
    </message>
    <message>
        <source>异常信息</source>
        <translation>Exception</translation>
    </message>
    <message>
        <source>获取异常信息出错</source>
        <translation>Error reading exceptions</translation>
    </message>
    <message>
        <source>处理出错</source>
        <translation>Error handling the exception</translation>
    </message>
    <message>
        <source>加载失败，以下为示例高度</source>
        <translation>Load failed; the bars are sample heights</translation>
    </message>
    <message>
        <source>示例高度，尚未加载</source>
        <translation>Sample heights, not loaded yet</translation>
    </message>
    <message>
        <source>未处理异常 %1 条（%2 个账套）</source>
        <translation>%1 open exceptions (%2 account sets)</translation>
    </message>
    <message>
        <source>此类异常不能在这里处理</source>
        <translation>This kind of exception cannot be handled here</translation>
    </message>
</context>
<context>
    <name>QvList</name>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
    <message>
        <source>数据库：%1</source>
        <translation>Database: %1</translation>
    </message>
    <message>
        <source>当前用户：%1（%2）</source>
        <translation>Current user: %1 (%2)</translation>
    </message>
    <message>
        <source>无法保存截图：%1</source>
        <translation>Cannot save the screenshot: %1</translation>
    </message>
    <message>
        <source>截图已保存：%1</source>
        <translation>Screenshot saved: %1</translation>
    </message>
    <message>
        <source>已导出 %1 条记录到 %2</source>
        <translation>Exported %1 records to %2</translation>
    </message>
    <message>
        <source>记录超过一个工作表的行数上限，已分为 %1 个工作表</source>
        <translation>The records exceed a worksheet&apos;s row limit and were split into %1 worksheets</translation>
    </message>
</context>
<context>
    <name>Recordset</name>
    <message>
        <source>字段序号 %1 超出范围（共 %2 个字段）</source>
        <translation>Field number %1 is out of range (%2 fields)</translation>
    </message>
    <message>
        <source>记录集中没有字段 &quot;%1&quot;</source>
        <translation>The recordset has no field &quot;%1&quot;</translation>
    </message>
    <message>
        <source>记录集当前没有记录（BOF 或 EOF），无法读取字段 &quot;%1&quot;</source>
        <translation>The recordset has no current record (BOF or EOF); field &quot;%1&quot; cannot be read</translation>
    </message>
    <message>
        <source>记录有 %1 个值，但记录集只有 %2 个字段</source>
        <translation>The record has %1 values, but the recordset has only %2 fields</translation>
    </message>
    <message>
        <source>记录集的记录数超出上限</source>
        <translation>The recordset has more records than it can hold</translation>
    </message>
    <message>
        <source>记录位置 %1 超出范围（1..%2）</source>
        <translation>Record position %1 is out of range (1..%2)</translation>
    </message>
    <message>
        <source>当前没有记录，无法删除</source>
        <translation>There is no current record to delete</translation>
    </message>
</context>
<context>
    <name>RecordsetFilter</name>
    <message>
        <source>多余的右括号</source>
        <translation>a closing parenthesis too many</translation>
    </message>
    <message>
        <source>此处应为 AND 或 OR</source>
        <translation>AND or OR expected here</translation>
    </message>
    <message>
        <source>筛选条件 &quot;%1&quot; 有误：第 %2 个字符处%3</source>
        <translation>Filter condition &quot;%1&quot; is wrong at character %2: %3</translation>
    </message>
    <message>
        <source>括号嵌套超过 %1 层</source>
        <translation>parentheses nested deeper than %1 levels</translation>
    </message>
    <message>
        <source>的左括号缺少对应的右括号</source>
        <translation>the opening parenthesis has no closing one</translation>
    </message>
    <message>
        <source>此处应为 AND、OR 或右括号</source>
        <translation>AND, OR or a closing parenthesis expected here</translation>
    </message>
    <message>
        <source>的字段 %1 不存在</source>
        <translation>the field %1 does not exist</translation>
    </message>
    <message>
        <source>只能用 = 或 &lt;&gt; 与 NULL 比较</source>
        <translation>NULL can only be compared with = or &lt;&gt;</translation>
    </message>
    <message>
        <source>LIKE 后应为文本值</source>
        <translation>a text value expected after LIKE</translation>
    </message>
    <message>
        <source>的 [ 缺少对应的 ]</source>
        <translation>the [ has no matching ]</translation>
    </message>
    <message>
        <source>缺少字段名</source>
        <translation>a field name is missing</translation>
    </message>
    <message>
        <source>缺少比较运算符（=、&lt;&gt;、&lt;、&gt;、&lt;=、&gt;= 或 LIKE）</source>
        <translation>a comparison operator is missing (=, &lt;&gt;, &lt;, &gt;, &lt;=, &gt;= or LIKE)</translation>
    </message>
    <message>
        <source>缺少比较值</source>
        <translation>a value to compare with is missing</translation>
    </message>
    <message>
        <source>的文本缺少结尾的单引号</source>
        <translation>the text has no closing single quote</translation>
    </message>
    <message>
        <source>的日期缺少结尾的 #</source>
        <translation>the date has no closing #</translation>
    </message>
    <message>
        <source>的日期 %1 无效（应为 yyyy-mm-dd 或 yyyy-mm-dd hh:mm:ss）</source>
        <translation>the date %1 is invalid (expected yyyy-mm-dd or yyyy-mm-dd hh:mm:ss)</translation>
    </message>
    <message>
        <source>的数值 %1 无效</source>
        <translation>the number %1 is invalid</translation>
    </message>
    <message>
        <source>缺少比较值（数值、&apos;文本&apos; 或 #日期#）</source>
        <translation>a value to compare with is missing (a number, &apos;text&apos; or #date#)</translation>
    </message>
</context>
<context>
    <name>RecordsetSort</name>
    <message>
        <source>排序条件 &quot;%1&quot; 有误：%2</source>
        <translation>Sort order &quot;%1&quot; is wrong: %2</translation>
    </message>
    <message>
        <source>[ 缺少对应的 ]</source>
        <translation>[ has no matching ]</translation>
    </message>
    <message>
        <source>第 %1 项缺少字段名</source>
        <translation>item %1 lacks a field name</translation>
    </message>
    <message>
        <source>字段 %1 不存在</source>
        <translation>the field %1 does not exist</translation>
    </message>
    <message>
        <source>%1 应为 ASC 或 DESC</source>
        <translation>%1 should be ASC or DESC</translation>
    </message>
    <message>
        <source>字段 %1 之后应为逗号</source>
        <translation>a comma expected after the field %1</translation>
    </message>
</context>
<context>
    <name>RowsetReader</name>
    <message>
        <source>缺少命名空间声明 %1</source>
        <translation>Namespace declaration %1 is missing</translation>
    </message>
    <message>
        <source>命名空间 dt 与 rs 须使用前缀</source>
        <translation>The namespaces dt and rs must use prefixes</translation>
    </message>
    <message>
        <source>XML嵌套层次超过 %1 层</source>
        <translation>XML nested deeper than %1 levels</translation>
    </message>
    <message>
        <source>%1 的值无效：%2</source>
        <translation>Invalid value of %1: %2</translation>
    </message>
    <message>
        <source>缺少 %1 元素</source>
        <translation>The %1 element is missing</translation>
    </message>
    <message>
        <source>缺少 name=&quot;row&quot; 的 %1 元素</source>
        <translation>The %1 element with name=&quot;row&quot; is missing</translation>
    </message>
    <message>
        <source>第 %1 列没有名称</source>
        <translation>Column %1 has no name</translation>
    </message>
    <message>
        <source>列 %1 的类型未知：%2</source>
        <translation>Column %1 has an unknown type: %2</translation>
    </message>
    <message>
        <source>rs:number 重复：%1</source>
        <translation>rs:number given twice: %1</translation>
    </message>
    <message>
        <source>列名重复：%1</source>
        <translation>Column name given twice: %1</translation>
    </message>
    <message>
        <source>%1 中有未知元素：%2</source>
        <translation>Unknown element in %1: %2</translation>
    </message>
    <message>
        <source>数据行不应含有子元素</source>
        <translation>A data row should have no child elements</translation>
    </message>
    <message>
        <source>第 %1 行有未声明的列：%2</source>
        <translation>Row %1 has an undeclared column: %2</translation>
    </message>
    <message>
        <source>第 %1 行的列重复：%2</source>
        <translation>Row %1 has a column twice: %2</translation>
    </message>
    <message>
        <source>第 %1 行列 %2 的值不符合类型 %3：%4</source>
        <translation>In row %1 the value of column %2 does not fit type %3: %4</translation>
    </message>
    <message>
        <source>不是合法的XML（%1，位置 %2）</source>
        <translation>Not well-formed XML (%1, at %2)</translation>
    </message>
    <message>
        <source>XML没有根元素</source>
        <translation>The XML has no root element</translation>
    </message>
    <message>
        <source>XML只能有一个根元素</source>
        <translation>The XML may have only one root element</translation>
    </message>
    <message>
        <source>记录集XML无效：%1</source>
        <translation>Invalid recordset XML: %1</translation>
    </message>
    <message>
        <source>记录集XML无效：内存不足</source>
        <translation>Invalid recordset XML: out of memory</translation>
    </message>
</context>
<context>
    <name>RowsetWriter</name>
    <message>
        <source>记录集的列名重复：%1</source>
        <translation>Column name given twice in the recordset: %1</translation>
    </message>
    <message>
        <source>列 %1 的值不符合类型 %2：%3</source>
        <translation>The value of column %1 does not fit type %2: %3</translation>
    </message>
    <message>
        <source>数据行的值多于列数</source>
        <translation>A data row has more values than columns</translation>
    </message>
</context>
<context>
    <name>SelectForm</name>
    <message>
        <source>新增筛选项</source>
        <translation>Add condition</translation>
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
    <name>ServiceCatalogue</name>
    <message>
        <source>记录已被他人修改，请刷新后重试</source>
        <translation>The record was changed by someone else; refresh and try again</translation>
    </message>
</context>
<context>
    <name>SessionDatabase</name>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>新建演示数据的数据库服务器</source>
        <translation>Database server with new demo data</translation>
    </message>
    <message>
        <source>数据库服务器</source>
        <translation>Database server</translation>
    </message>
    <message>
        <source>新建的演示数据库</source>
        <translation>New demo database</translation>
    </message>
    <message>
        <source>演示数据库</source>
        <translation>Demo database</translation>
    </message>
    <message>
        <source>数据库</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>（已从版本 %1 升级到 %2）</source>
        <translation> (upgraded from version %1 to %2)</translation>
    </message>
    <message>
        <source>（只读）</source>
        <translation> (read-only)</translation>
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
    <name>Stage</name>
    <message>
        <source>异常</source>
        <translation>Exception</translation>
    </message>
    <message>
        <source>未开始</source>
        <translation>Not started</translation>
    </message>
    <message>
        <source>读文件</source>
        <translation>Reading files</translation>
    </message>
    <message>
        <source>清算</source>
        <translation>Clearing</translation>
    </message>
    <message>
        <source>生成凭证</source>
        <translation>Vouchers</translation>
    </message>
    <message>
        <source>生成估值表</source>
        <translation>Valuation tables</translation>
    </message>
    <message>
        <source>对账</source>
        <translation>Reconciliation</translation>
    </message>
    <message>
        <source>估值表确认</source>
        <translation>Valuation confirmed</translation>
    </message>
</context>
<context>
    <name>StartupErrorBox</name>
    <message>
        <source>文件夹不存在</source>
        <translation>The folder does not exist</translation>
    </message>
    <message>
        <source>数据库所在的文件夹不存在。请检查 --db 给出的路径后重新启动。</source>
        <translation>The database&apos;s folder does not exist. Check the path --db gives and start again.</translation>
    </message>
    <message>
        <source>无法创建文件夹</source>
        <translation>Cannot create the folder</translation>
    </message>
    <message>
        <source>无法创建数据目录。请检查用户目录的权限或剩余空间后重新启动。</source>
        <translation>The data folder cannot be created. Check the rights and free space of the home folder and start again.</translation>
    </message>
    <message>
        <source>无法连接数据库服务器</source>
        <translation>无法连接数据库服务器</translation>
    </message>
    <message>
        <source>无法连接数据库服务器。请确认服务器已启动、地址和用户正确后重新启动。</source>
        <translation>The database server cannot be reached. Make sure the server runs and the address and user are right, then start again.</translation>
    </message>
    <message>
        <source>database is locked</source>
        <translation>database is locked</translation>
    </message>
    <message>
        <source>数据库正被其他程序锁定。请关闭占用它的程序后重新启动。</source>
        <translation>The database is locked by another program. Close that program and start again.</translation>
    </message>
    <message>
        <source>用户列表</source>
        <translation>用户列表</translation>
    </message>
    <message>
        <source>找不到指定的用户。请用“用户列表”中的代码或姓名重新启动。</source>
        <translation>The given user was not found. Start again with a code or name from “用户列表”.</translation>
    </message>
    <message>
        <source>文件已存在</source>
        <translation>The file exists already</translation>
    </message>
    <message>
        <source>该文件已存在，--demo-accounts 只新建演示数据库。请换一个新文件名。</source>
        <translation>The file exists already; --demo-accounts only makes a new demo database. Choose a new file name.</translation>
    </message>
    <message>
        <source>qvhost 无法启动。请按下面的详细信息处理后重新启动。</source>
        <translation>qvhost cannot start. Deal with the details below and start again.</translation>
    </message>
    <message>
        <source>详细信息：</source>
        <translation>Details:</translation>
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
    <name>TableExport</name>
    <message>
        <source>文件名为空</source>
        <translation>The file name is empty</translation>
    </message>
    <message>
        <source>无法在文件夹 %1 中创建文件（%2）</source>
        <translation>Cannot create a file in the folder %1 (%2)</translation>
    </message>
    <message>
        <source>无法导出到 %1：%2</source>
        <translation>Cannot export to %1: %2</translation>
    </message>
    <message>
        <source>无法创建工作簿</source>
        <translation>Cannot create the workbook</translation>
    </message>
    <message>
        <source>无法添加工作表</source>
        <translation>Cannot add a worksheet</translation>
    </message>
</context>
<context>
    <name>Trunc</name>
    <message>
        <source>业务日期超出范围：%1</source>
        <translation>Business date out of range: %1</translation>
    </message>
</context>
<context>
    <name>Variant</name>
    <message>
        <source>空</source>
        <translation>Empty</translation>
    </message>
    <message>
        <source>布尔值</source>
        <translation>a Boolean</translation>
    </message>
    <message>
        <source>整数</source>
        <translation>an integer</translation>
    </message>
    <message>
        <source>浮点数</source>
        <translation>a floating-point number</translation>
    </message>
    <message>
        <source>文本</source>
        <translation>a text</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>a date</translation>
    </message>
    <message>
        <source>数组</source>
        <translation>an array</translation>
    </message>
    <message>
        <source>无法将 %1 转换为%2</source>
        <translation>Cannot convert %1 to %2</translation>
    </message>
    <message>
        <source>%1 不是数组</source>
        <translation>%1 is not an array</translation>
    </message>
    <message>
        <source>数组下标 %1 越界（共 %2 个元素）</source>
        <translation>Array index %1 is out of range (%2 elements)</translation>
    </message>
    <message>
        <source>空值</source>
        <translation>Empty</translation>
    </message>
    <message>
        <source>&apos;%1&apos;（文本）</source>
        <translation>&apos;%1&apos; (text)</translation>
    </message>
    <message>
        <source>数组[%1]</source>
        <translation>array[%1]</translation>
    </message>
    <message>
        <source>%1（日期）</source>
        <translation>%1 (date)</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>VariantList</name>
    <message>
        <source>列表索引越界：%1</source>
        <translation>List index out of range: %1</translation>
    </message>
</context>
<context>
    <name>XmlEscape</name>
    <message>
        <source>文本含有 XML 无法表示的字符（第 %1 字节），不能作为请求参数发送</source>
        <translation>The text holds a character XML cannot represent (byte %1) and cannot be sent as a request parameter</translation>
    </message>
</context>
<context>
    <name>qvCommon</name>
    <message>
        <source>无法读取字典“%1”：%2</source>
        <translation>Cannot read the dictionary “%1”: %2</translation>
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
