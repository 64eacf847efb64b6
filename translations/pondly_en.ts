<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DateText</name>
    <message numerus="yes">
        <source>Back in %n days</source>
        <translation>
            <numerusform>Back in %n day</numerusform>
            <numerusform>Back in %n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Back in about %n months</source>
        <translation>
            <numerusform>Back in about %n month</numerusform>
            <numerusform>Back in about %n months</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Back in about %n weeks</source>
        <translation>
            <numerusform>Back in about %n week</numerusform>
            <numerusform>Back in about %n weeks</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DoneCard</name>
    <message numerus="yes">
        <source>New questions tomorrow. %Ln answered all-time.</source>
        <translation>
            <numerusform>New questions tomorrow. %Ln answered all-time.</numerusform>
            <numerusform>New questions tomorrow. %Ln answered all-time.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FooterRow</name>
    <message numerus="yes">
        <source>History (%Ln)</source>
        <translation>
            <numerusform>History (%Ln)</numerusform>
            <numerusform>History (%Ln)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>GraderDialog</name>
    <message numerus="yes">
        <source>%Ln models on the server</source>
        <translation>
            <numerusform>%Ln model on the server</numerusform>
            <numerusform>%Ln models on the server</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HistoryList</name>
    <message numerus="yes">
        <source>%Ln answers match</source>
        <translation>
            <numerusform>%Ln answer matches</numerusform>
            <numerusform>%Ln answers match</numerusform>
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
        <source>%1: %n answers</source>
        <translation>
            <numerusform>%1: %n answer</numerusform>
            <numerusform>%1: %n answers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln days in a row</source>
        <translation>
            <numerusform>%Ln day in a row</numerusform>
            <numerusform>%Ln days in a row</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln answered</source>
        <translation>
            <numerusform>%Ln answered</numerusform>
            <numerusform>%Ln answered</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1: %Ln answered</source>
        <translation>
            <numerusform>%1: %Ln answered</numerusform>
            <numerusform>%1: %Ln answered</numerusform>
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
    <name>QuitPrompt</name>
    <message numerus="yes">
        <source>%n answers will be lost if you quit now.</source>
        <translation>
            <numerusform>%n answer will be lost if you quit now.</numerusform>
            <numerusform>%n answers will be lost if you quit now.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SubjectsDialog</name>
    <message numerus="yes">
        <source>Replace the %n questions of %1?</source>
        <translation>
            <numerusform>Replace the %n question of %1?</numerusform>
            <numerusform>Replace the %n questions of %1?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SyncStatus</name>
    <message numerus="yes">
        <source>Syncing; %n other machine not seen since %1</source>
        <translation>
            <numerusform>Syncing; %n other machine not seen since %1</numerusform>
            <numerusform>Syncing; %n other machines not seen since %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Syncing; %n other machines not seen since %1</source>
        <translation>
            <numerusform>Syncing; %n other machine not seen since %1</numerusform>
            <numerusform>Syncing; %n other machines not seen since %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %n machine not seen since %1</source>
        <translation>
            <numerusform>and %n machine not seen since %1</numerusform>
            <numerusform>and %n machines not seen since %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %n machines not seen since %1</source>
        <translation>
            <numerusform>and %n machine not seen since %1</numerusform>
            <numerusform>and %n machines not seen since %1</numerusform>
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
