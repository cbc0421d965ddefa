<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- SPDX-License-Identifier: GPL-3.0-or-later -->
<TS version="2.1" language="zh_CN">
<context>
    <name>ChartImageExport</name>
    <message>
        <source>The chart image could not be saved:
%1</source>
        <translation>无法保存图表图像：
%1</translation>
    </message>
</context>
<context>
    <name>DesktopOpener</name>
    <message>
        <source>No application is installed to open this file.</source>
        <translation>没有安装可以打开该文件的应用程序。</translation>
    </message>
</context>
<context>
    <name>DlgChooseDevice</name>
    <message>
        <source>Device List</source>
        <translation>设备列表</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>设备</translation>
    </message>
</context>
<context>
    <name>ExportRunner</name>
    <message>
        <source>Exporting the data...</source>
        <translation>正在导出数据...</translation>
    </message>
</context>
<context>
    <name>OptionDialog</name>
    <message>
        <source>Infinite</source>
        <translation>无限</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Sample points</source>
        <translation>采样点数</translation>
    </message>
    <message>
        <source>Sample rate</source>
        <translation>采样间隔</translation>
    </message>
    <message>
        <source>Skip repeat reading</source>
        <translation>跳过重复读数</translation>
    </message>
    <message>
        <source>Show milliseconds</source>
        <translation>显示毫秒</translation>
    </message>
    <message>
        <source>Please restart application for translation to take effect.</source>
        <translation>请重新启动程序以使语言设置生效。</translation>
    </message>
</context>
<context>
    <name>JournalRestore</name>
    <message numerus="yes">
        <source>%1 (%n readings)</source>
        <translation>
            <numerusform>%1（%n 个读数）</numerusform>
        </translation>
    </message>
    <message>
        <source>The recording of %1 was interrupted. Restore it?</source>
        <translation>%1 的记录被中断。要恢复它吗？</translation>
    </message>
    <message numerus="yes">
        <source>%n more</source>
        <translation>
            <numerusform>另外 %n 个</numerusform>
        </translation>
    </message>
    <message>
        <source>Also interrupted: %1. Each is offered at a later start; Import opens any of them now.</source>
        <translation>同样被中断的记录：%1。每个都会在以后启动时提供恢复；现在也可以用“导入”打开它们。</translation>
    </message>
</context>
<context>
    <name>RecordingExport</name>
    <message>
        <source>Export the datas to a excel file.</source>
        <translation>将数据导出为 Excel 文件。</translation>
    </message>
    <message>
        <source>The datas is exported failed.</source>
        <translation>数据导出失败。</translation>
    </message>
    <message>
        <source>The datas is exported successfully.<byte value="xd"/>
Do you want to open this file?</source>
        <translation>数据导出成功。<byte value="xd"/>
是否打开该文件？</translation>
    </message>
    <message>
        <source>The datas is exported failed, your computer may not have installed excel.</source>
        <translation>数据导出失败，您的计算机可能未安装 Excel。</translation>
    </message>
</context>
<context>
    <name>RecordingImporter</name>
    <message>
        <source>Open a recording</source>
        <translation>打开记录</translation>
    </message>
    <message numerus="yes">
        <source>%n record(s) of %1 could not be read and were left out.</source>
        <translation>
            <numerusform>%1 中有 %n 条记录无法读取，已略去。</numerusform>
        </translation>
    </message>
    <message>
        <source>Opening %1 ...</source>
        <translation>正在打开 %1 ...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>%1 is not a recording. A recording is a journal of this window, or a database, CSV file or JSON Lines file written by dv215340-log.</source>
        <translation>%1 不是记录。记录是本窗口的日志文件，或由 dv215340-log 写入的数据库、CSV 文件或 JSON Lines 文件。</translation>
    </message>
    <message>
        <source>%1 is damaged and cannot be opened.</source>
        <translation>%1 已损坏，无法打开。</translation>
    </message>
    <message>
        <source>%1 holds no readings.</source>
        <translation>%1 不含任何读数。</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation>无法打开 %1：%2</translation>
    </message>
    <message>
        <source>%1 is being recorded by another window. It opens once that window ends the recording.</source>
        <translation>%1 正由另一个窗口记录。该窗口结束记录后即可打开。</translation>
    </message>
</context>
<context>
    <name>RecordingsDialog</name>
    <message>
        <source>Recordings</source>
        <translation>记录列表</translation>
    </message>
    <message>
        <source>The recordings this window kept, newest first. Double-click one to open it.</source>
        <translation>本窗口保存的记录，最新的在前。双击即可打开。</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>End</source>
        <translation>结束</translation>
    </message>
    <message>
        <source>Function</source>
        <translation>功能</translation>
    </message>
    <message>
        <source>Readings</source>
        <translation>读数</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Other File...</source>
        <translation>其他文件...</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>being recorded</source>
        <translation>正在记录</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>无法读取</translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation>已中断</translation>
    </message>
</context>
<context>
    <name>StatusNotes</name>
    <message>
        <source>Virtual meter (simulation)</source>
        <translation>虚拟万用表（模拟）</translation>
    </message>
    <message>
        <source>No meter found. Connect the meter&apos;s USB cable; the README says what to do if this stays.</source>
        <translation>未找到万用表。请连接万用表的 USB 线；如果此提示一直存在，请参阅 README。</translation>
    </message>
    <message>
        <source>This recording is not being saved: %1</source>
        <translation>此记录未被保存：%1</translation>
    </message>
    <message>
        <source>Recording stopped at %1 readings (Sample points in Options)</source>
        <translation>记录已在 %1 个读数处停止（见“选项”中的采样点数）</translation>
    </message>
    <message>
        <source>The %1 recording (%2 readings) ended; it could not be saved.</source>
        <translation>%1 记录（%2 个读数）已结束，但未能保存。</translation>
    </message>
    <message>
        <source>The %1 recording (%2 readings) was kept: Import opens it.</source>
        <translation>%1 记录（%2 个读数）已保存：可用“导入”打开。</translation>
    </message>
</context>
<context>
    <name>TablePreviewDialog</name>
    <message>
        <source>The table could not be printed.</source>
        <translation>无法打印表格。</translation>
    </message>
    <message>
        <source>The table could not be printed to %1.</source>
        <translation>无法将表格打印到 %1。</translation>
    </message>
</context>
<context>
    <name>TablePrintJob</name>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Printing the table...</source>
        <translation>正在打印表格...</translation>
    </message>
</context>
<context>
    <name>Widget</name>
    <message>
        <source>Toolbar</source>
        <translation>工具栏</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>命令</translation>
    </message>
    <message>
        <source>Chart</source>
        <translation>曲线</translation>
    </message>
    <message>
        <source>LCD</source>
        <translation>显示屏</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>记录</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>断开</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Documentation</source>
        <translation>文档</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>手动</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>测试</translation>
    </message>
    <message>
        <source>Test1</source>
        <translation>测试1</translation>
    </message>
    <message>
        <source>Test2</source>
        <translation>测试2</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Rel</source>
        <translation>相对值</translation>
    </message>
    <message>
        <source>Hz %</source>
        <translation>Hz %</translation>
    </message>
    <message>
        <source>Hold</source>
        <translation>保持</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>背光</translation>
    </message>
    <message>
        <source>PEAK Max/Min
</source>
        <translation>峰值 最大/最小
</translation>
    </message>
    <message>
        <source>Exit PEAK Max/Min
</source>
        <translation>退出峰值
</translation>
    </message>
    <message>
        <source>Max/Min</source>
        <translation>最大/最小</translation>
    </message>
    <message>
        <source>Exit Max /Min
</source>
        <translation>退出最大/最小
</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>数值</translation>
    </message>
    <message>
        <source>Date/Time</source>
        <translation>日期/时间</translation>
    </message>
    <message>
        <source>Can not open file.</source>
        <translation>无法打开文件。</translation>
    </message>
    <message>
        <source>Failed to open device.</source>
        <translation>打开设备失败。</translation>
    </message>
    <message>
        <source>Export the chart to a JPEG file.</source>
        <translation>将曲线导出为 JPEG 文件。</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>序号</translation>
    </message>
    <message>
        <source>Function</source>
        <translation>功能</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>量程</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this data?</source>
        <translation>确定要删除这些数据吗？</translation>
    </message>
    <message>
        <source>Manual</source>
        <comment>the user manual</comment>
        <translation>手册</translation>
    </message>
    <message>
        <source>The manual file is not found.</source>
        <translation>找不到手册文件。</translation>
    </message>
</context>
<context>
    <name>StatisticsModel</name>
    <message>
        <source>Recording</source>
        <translation>记录</translation>
    </message>
    <message>
        <source>Visible</source>
        <translation>可见部分</translation>
    </message>
    <message>
        <source>Readings</source>
        <translation>读数</translation>
    </message>
    <message>
        <source>Overloads (OL)</source>
        <translation>过载 (OL)</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>Mean</source>
        <translation>平均值</translation>
    </message>
    <message>
        <source>Standard deviation</source>
        <translation>标准差</translation>
    </message>
    <message>
        <source>First</source>
        <translation>首个</translation>
    </message>
    <message>
        <source>Last</source>
        <translation>最后</translation>
    </message>
    <message>
        <source>Elapsed</source>
        <translation>经过时间</translation>
    </message>
    <message>
        <source>Outside limits</source>
        <translation>超出限值</translation>
    </message>
</context>
<context>
    <name>StatisticsDock</name>
    <message>
        <source>Statistics</source>
        <translation>统计</translation>
    </message>
    <message>
        <source>Limits...</source>
        <translation>限值...</translation>
    </message>
    <message>
        <source>Set the upper and lower limits that readings are checked against</source>
        <translation>设置检查读数所用的上限和下限</translation>
    </message>
</context>
<context>
    <name>LimitsDialog</name>
    <message>
        <source>Limits</source>
        <translation>限值</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>A value with an optional unit, e.g. 5.1V or 120mA</source>
        <translation>数值，可带单位，例如 5.1V 或 120mA</translation>
    </message>
    <message>
        <source>How far a reading must come back inside a limit before the next crossing counts</source>
        <translation>读数须回到限值内多远，下一次越限才计数</translation>
    </message>
    <message>
        <source>Upper limit:</source>
        <translation>上限：</translation>
    </message>
    <message>
        <source>Lower limit:</source>
        <translation>下限：</translation>
    </message>
    <message>
        <source>Hysteresis:</source>
        <translation>回差：</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a value: use a number with an optional unit, e.g. 5.1V</source>
        <translation>“%1”不是数值：请使用数字，可带单位，例如 5.1V</translation>
    </message>
    <message>
        <source>The limits and the hysteresis must be in one unit.</source>
        <translation>限值和回差必须使用同一单位。</translation>
    </message>
    <message>
        <source>The hysteresis cannot be negative.</source>
        <translation>回差不能为负。</translation>
    </message>
    <message>
        <source>The lower limit must be below the upper limit.</source>
        <translation>下限必须低于上限。</translation>
    </message>
</context>
<context>
    <name>LimitWatch</name>
    <message>
        <source>%1 %2 at %3: above the upper limit %4</source>
        <translation>%1 %2（%3）：高于上限 %4</translation>
    </message>
    <message>
        <source>%1 %2 at %3: below the lower limit %4</source>
        <translation>%1 %2（%3）：低于下限 %4</translation>
    </message>
</context>
<context>
    <name>InstrumentTools</name>
    <message>
        <source>Limits...</source>
        <translation>限值...</translation>
    </message>
    <message>
        <source>Fit values to the data</source>
        <translation>数值轴适应数据</translation>
    </message>
    <message>
        <source>Time axis</source>
        <translation>时间轴</translation>
    </message>
</context>
<context>
    <name>KeyboardAccess</name>
    <message>
        <source>Open a recording from a file</source>
        <translation>从文件打开记录</translation>
    </message>
    <message>
        <source>Export the recording to a file</source>
        <translation>将记录导出到文件</translation>
    </message>
    <message>
        <source>Print the recorded table</source>
        <translation>打印记录表</translation>
    </message>
    <message>
        <source>Save the chart as an image</source>
        <translation>将曲线图保存为图片</translation>
    </message>
    <message>
        <source>Delete the recorded readings</source>
        <translation>删除记录的读数</translation>
    </message>
    <message>
        <source>Open the user manual</source>
        <translation>打开用户手册</translation>
    </message>
    <message>
        <source>Close the program</source>
        <translation>关闭程序</translation>
    </message>
    <message>
        <source>Start recording (Space)</source>
        <translation>开始记录（空格键）</translation>
    </message>
    <message>
        <source>Stop recording (Space)</source>
        <translation>停止记录（空格键）</translation>
    </message>
    <message>
        <source>Connect to the meter</source>
        <translation>连接仪表</translation>
    </message>
    <message>
        <source>Disconnect from the meter</source>
        <translation>断开仪表</translation>
    </message>
    <message>
        <source>Sampling and language options</source>
        <translation>采样和语言选项</translation>
    </message>
    <message>
        <source>Manual range: step the meter&apos;s range</source>
        <translation>手动量程：切换仪表量程</translation>
    </message>
    <message>
        <source>Automatic range</source>
        <translation>自动量程</translation>
    </message>
    <message>
        <source>Relative: show readings against the present one</source>
        <translation>相对值：显示相对于当前读数的值</translation>
    </message>
    <message>
        <source>Frequency and duty cycle</source>
        <translation>频率和占空比</translation>
    </message>
    <message>
        <source>Hold the display</source>
        <translation>保持显示</translation>
    </message>
    <message>
        <source>Switch the meter&apos;s backlight</source>
        <translation>开关仪表背光</translation>
    </message>
    <message>
        <source>Select the next function of the switch position</source>
        <translation>选择旋钮位置的下一功能</translation>
    </message>
</context>
<context>
    <name>LabBrokerGroup</name>
    <message>
        <source>Lab broker</source>
        <translation>实验室消息服务器</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>浏览...</translation>
    </message>
    <message>
        <source>Remember the password</source>
        <translation>记住密码</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>the system&apos;s authorities</source>
        <translation>系统的证书颁发机构</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>不变</translation>
    </message>
    <message>
        <source>Keeps the password in the desktop&apos;s secret store, never in the settings file.</source>
        <translation>将密码保存在桌面的密钥存储中，从不写入设置文件。</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>User</source>
        <translation>用户</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>CA file</source>
        <translation>CA 文件</translation>
    </message>
    <message>
        <source>Certificate authorities</source>
        <translation>证书颁发机构</translation>
    </message>
</context>
<context>
    <name>LabBrokerSecret</name>
    <message>
        <source>DV215340 lab broker %1</source>
        <translation>DV215340 实验室消息服务器 %1</translation>
    </message>
</context>
<context>
    <name>LabBrokerSetup</name>
    <message>
        <source>The lab broker cannot be used: %1</source>
        <translation>无法使用实验室消息服务器：%1</translation>
    </message>
    <message>
        <source>The lab broker refused the connection: %1</source>
        <translation>实验室消息服务器拒绝了连接：%1</translation>
    </message>
    <message>
        <source>The password cannot be kept in the desktop&apos;s secret store (%1); it is kept for this session only.</source>
        <translation>无法将密码保存在桌面的密钥存储中（%1）；密码仅在本次会话中保留。</translation>
    </message>
</context>
<context>
    <name>LabDevices</name>
    <message>
        <source>lab broker</source>
        <translation>实验室消息服务器</translation>
    </message>
    <message>
        <source>lab broker, offline</source>
        <translation>实验室消息服务器，离线</translation>
    </message>
</context>
<context>
    <name>LabLink</name>
    <message>
        <source>The meter is offline; waiting for it.</source>
        <translation>万用表已离线，正在等待。</translation>
    </message>
    <message>
        <source>The lab broker is lost; waiting for it.</source>
        <translation>与实验室消息服务器的连接已断开，正在等待。</translation>
    </message>
</context>
<context>
    <name>LabMeter</name>
    <message>
        <source>The address names another user than &apos;%1&apos;.</source>
        <translation>地址中的用户不是“%1”。</translation>
    </message>
    <message>
        <source>A CA file needs an mqtts:// address.</source>
        <translation>CA 文件需要 mqtts:// 地址。</translation>
    </message>
    <message>
        <source>No such meter on the broker.</source>
        <translation>消息服务器上没有该万用表。</translation>
    </message>
</context>
</TS>
