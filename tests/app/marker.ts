<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- SPDX-License-Identifier: GPL-3.0-or-later -->
<TS version="2.1" language="zh_CN">
<context>
    <name>Widget</name>
    <message>
        <source>Connect</source>
        <translation>Connect (working directory)</translation>
    </message>
</context>
</TS>
