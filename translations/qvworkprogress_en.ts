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
    <name>SelectForm</name>
    <message>
        <source>新增筛选项</source>
        <translation>Add condition</translation>
    </message>
</context>
<context>
    <name>TChart</name>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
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
</TS>
