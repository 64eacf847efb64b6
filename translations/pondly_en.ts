<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DoneCard</name>
    <message numerus="yes">
        <source>New questions tomorrow. %n answered all-time.</source>
        <translation>
            <numerusform>New questions tomorrow. %n answered all-time.</numerusform>
            <numerusform>New questions tomorrow. %n answered all-time.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FooterRow</name>
    <message numerus="yes">
        <source>History (%n)</source>
        <translation>
            <numerusform>History (%n)</numerusform>
            <numerusform>History (%n)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HistoryList</name>
    <message numerus="yes">
        <source>%n answers match</source>
        <translation>
            <numerusform>%n answer matches</numerusform>
            <numerusform>%n answers match</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PondlyApp</name>
    <message numerus="yes">
        <source>Pondly — %n questions are waiting</source>
        <translation>
            <numerusform>Pondly — %n question is waiting</numerusform>
            <numerusform>Pondly — %n questions are waiting</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ProgressHeader</name>
    <message numerus="yes">
        <source>%n days in a row</source>
        <translation>
            <numerusform>%n day in a row</numerusform>
            <numerusform>%n days in a row</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1: %n answers</source>
        <translation>
            <numerusform>%1: %n answer</numerusform>
            <numerusform>%1: %n answers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1: %n answered</source>
        <translation>
            <numerusform>%1: %n answered</numerusform>
            <numerusform>%1: %n answered</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ProgressMarks</name>
    <message numerus="yes">
        <source>%n of 3 answered today</source>
        <translation>
            <numerusform>%n of 3 answered today</numerusform>
            <numerusform>%n of 3 answered today</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SyncStatus</name>
    <message numerus="yes">
        <source>Synced with %n other device</source>
        <translation>
            <numerusform>Synced with %n other device</numerusform>
            <numerusform>Synced with %n other devices</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Synced with %n other devices</source>
        <translation>
            <numerusform>Synced with %n other device</numerusform>
            <numerusform>Synced with %n other devices</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Synced with %n other device · last change %1</source>
        <translation>
            <numerusform>Synced with %n other device · last change %1</numerusform>
            <numerusform>Synced with %n other devices · last change %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Synced with %n other devices · last change %1</source>
        <translation>
            <numerusform>Synced with %n other device · last change %1</numerusform>
            <numerusform>Synced with %n other devices · last change %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TrayTooltip</name>
    <message numerus="yes">
        <source>Pondly — %n question left today</source>
        <translation>
            <numerusform>Pondly — %n question left today</numerusform>
            <numerusform>Pondly — %n questions left today</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Pondly — %n questions left today</source>
        <translation>
            <numerusform>Pondly — %n question left today</numerusform>
            <numerusform>Pondly — %n questions left today</numerusform>
        </translation>
    </message>
</context>
</TS>
