<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>BankErrorCard</name>
    <message>
        <source>Pondly can&apos;t find its questions</source>
        <translation>Pondly findet seine Fragen nicht</translation>
    </message>
    <message>
        <source>Looked in:</source>
        <translation>Gesucht in:</translation>
    </message>
</context>
<context>
    <name>CopyConfirmation</name>
    <message>
        <source>Copied</source>
        <translation>Kopiert</translation>
    </message>
</context>
<context>
    <name>DateText</name>
    <message>
        <source>%1, %2</source>
        <extracomment>A day and its time of day: &quot;Mar 5, 2025, 3:04 PM&quot;.</extracomment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>Due for a revisit</source>
        <translation>Fällig zur Wiederholung</translation>
    </message>
    <message>
        <source>Back tomorrow</source>
        <translation>Morgen wieder da</translation>
    </message>
    <message numerus="yes">
        <source>Back in %n days</source>
        <translation>
            <numerusform>In %n Tag wieder da</numerusform>
            <numerusform>In %n Tagen wieder da</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Back in about %n months</source>
        <translation>
            <numerusform>In etwa %n Monat wieder da</numerusform>
            <numerusform>In etwa %n Monaten wieder da</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Back in about %n weeks</source>
        <translation>
            <numerusform>In etwa %n Woche wieder da</numerusform>
            <numerusform>In etwa %n Wochen wieder da</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Answer now</source>
        <translation>Jetzt antworten</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Nicht jetzt</translation>
    </message>
</context>
<context>
    <name>DoneCard</name>
    <message>
        <source>Congratulations — you&apos;re done for today!</source>
        <translation>Glückwunsch – für heute bist du fertig!</translation>
    </message>
    <message>
        <source>Ask me another</source>
        <translation>Noch eine Frage</translation>
    </message>
    <message>
        <source>One more question, just for today — it won&apos;t change tomorrow&apos;s three</source>
        <translation>Eine Frage extra, nur für heute – die drei von morgen bleiben, wie sie sind</translation>
    </message>
    <message>
        <source>Revisit one</source>
        <translation>Eine wiederholen</translation>
    </message>
    <message>
        <source>A question you answered before, due again — see what stuck</source>
        <translation>Eine Frage, die du schon beantwortet hast und die wieder dran ist – sieh, was hängen geblieben ist</translation>
    </message>
    <message numerus="yes">
        <source>New questions tomorrow. %Ln answered all-time.</source>
        <translation>
            <numerusform>Morgen gibt es neue Fragen. Insgesamt %Ln beantwortet.</numerusform>
            <numerusform>Morgen gibt es neue Fragen. Insgesamt %Ln beantwortet.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FooterRow</name>
    <message>
        <source>Start at login</source>
        <translation>Beim Anmelden starten</translation>
    </message>
    <message>
        <source>Every question you&apos;ve answered, with your answers</source>
        <translation>Alle Fragen, die du beantwortet hast, mit deinen Antworten</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>← Back</source>
        <translation>← Zurück</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Mehr</translation>
    </message>
    <message>
        <source>Reminder…</source>
        <translation>Erinnerung …</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>Nach Updates suchen …</translation>
    </message>
    <message>
        <source>Updates come from your package manager</source>
        <translation>Updates kommen über deine Paketverwaltung</translation>
    </message>
    <message numerus="yes">
        <source>History (%Ln)</source>
        <translation>
            <numerusform>Verlauf (%Ln)</numerusform>
            <numerusform>Verlauf (%Ln)</numerusform>
        </translation>
    </message>
    <message>
        <source>A new version is offered on its download page; nothing installs itself</source>
        <translation>Eine neue Version gibt es auf der Download-Seite; nichts installiert sich von selbst</translation>
    </message>
</context>
<context>
    <name>GradeNote</name>
    <message>
        <source>Missed: %1</source>
        <translation>Verpasst: %1</translation>
    </message>
    <message>
        <source>Remember: %1</source>
        <translation>Merken: %1</translation>
    </message>
</context>
<context>
    <name>GradeText</name>
    <message>
        <source>Asking %1… %2 s</source>
        <extracomment>The model grading the answer just given, and how long it has been at it.</extracomment>
        <translation>%1 wird gefragt … %2 s</translation>
    </message>
    <message>
        <source>No model server is running at %1.</source>
        <translation>Unter %1 läuft kein Modellserver.</translation>
    </message>
    <message>
        <source>The server has no model named “%1”.</source>
        <translation>Der Server hat kein Modell namens „%1“.</translation>
    </message>
    <message>
        <source>The model server answered with error %1.</source>
        <translation>Der Modellserver antwortete mit Fehler %1.</translation>
    </message>
    <message>
        <source>The model&apos;s reply couldn&apos;t be read</source>
        <translation>Die Antwort des Modells ließ sich nicht lesen</translation>
    </message>
    <message>
        <source>The model took too long to answer.</source>
        <translation>Das Modell hat zu lange für die Antwort gebraucht.</translation>
    </message>
    <message>
        <source>The connection to the model server was cut.</source>
        <translation>Die Verbindung zum Modellserver ist abgebrochen.</translation>
    </message>
    <message>
        <source>A server on another machine needs an https address.</source>
        <translation>Ein Server auf einem anderen Rechner braucht eine https-Adresse.</translation>
    </message>
    <message>
        <source>Answers go to %1 only once you confirm it in “Verdict from a model…”.</source>
        <translation>Antworten gehen erst an %1, wenn du es unter „Urteil von einem Modell …“ bestätigst.</translation>
    </message>
    <message>
        <source>Choose a model in “Verdict from a model…”.</source>
        <translation>Wähle unter „Urteil von einem Modell …“ ein Modell.</translation>
    </message>
    <message>
        <source>Pondly couldn&apos;t read the server&apos;s key from your desktop&apos;s secret store.</source>
        <translation>Pondly konnte den Schlüssel des Servers nicht aus dem Schlüsselbund deines Desktops lesen.</translation>
    </message>
    <message>
        <source>“%1” isn&apos;t a server address.</source>
        <translation>„%1“ ist keine Serveradresse.</translation>
    </message>
</context>
<context>
    <name>GraderDialog</name>
    <message>
        <source>Ask a model for a verdict on each answer</source>
        <translation>Ein Modell jede Antwort beurteilen lassen</translation>
    </message>
    <message>
        <source>Forget the key</source>
        <translation>Schlüssel vergessen</translation>
    </message>
    <message>
        <source>Hand off to the chat too</source>
        <translation>Auch an den Chat übergeben</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Testen</translation>
    </message>
    <message>
        <source>Verdict from a model</source>
        <translation>Urteil von einem Modell</translation>
    </message>
    <message>
        <source>Ollama on this computer</source>
        <translation>Ollama auf diesem Rechner</translation>
    </message>
    <message>
        <source>llama-server on this computer</source>
        <translation>llama-server auf diesem Rechner</translation>
    </message>
    <message>
        <source>Another server</source>
        <translation>Ein anderer Server</translation>
    </message>
    <message>
        <source>Kept in your desktop&apos;s secret store</source>
        <translation>Im Schlüsselbund deines Desktops aufbewahrt</translation>
    </message>
    <message>
        <source>A model running on your computer reads the question, its subject and your answer, and suggests a verdict. Nothing else is sent.</source>
        <translation>Ein Modell auf deinem Rechner liest die Frage, ihr Thema und deine Antwort und schlägt ein Urteil vor. Sonst wird nichts gesendet.</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Model:</source>
        <translation>Modell:</translation>
    </message>
    <message>
        <source>API key:</source>
        <translation>API-Schlüssel:</translation>
    </message>
    <message>
        <source>The key is gone from the secret store.</source>
        <translation>Der Schlüssel ist aus dem Schlüsselbund entfernt.</translation>
    </message>
    <message>
        <source>For every answer you give, Pondly will send the question, its subject and your answer to %1. Send your answers there?</source>
        <translation>Für jede Antwort schickt Pondly die Frage, ihr Thema und deine Antwort an %1. Deine Antworten dorthin senden?</translation>
    </message>
    <message>
        <source>Send answers to %1?</source>
        <translation>Antworten an %1 senden?</translation>
    </message>
    <message>
        <source>Looking for models…</source>
        <translation>Suche nach Modellen …</translation>
    </message>
    <message>
        <source>The server didn&apos;t list its models in time.</source>
        <translation>Der Server hat seine Modelle nicht rechtzeitig genannt.</translation>
    </message>
    <message>
        <source>The server has no models yet.</source>
        <translation>Der Server hat noch keine Modelle.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln models on the server</source>
        <translation>
            <numerusform>%Ln Modell auf dem Server</numerusform>
            <numerusform>%Ln Modelle auf dem Server</numerusform>
        </translation>
    </message>
    <message>
        <source>Asking %1…</source>
        <translation>%1 wird gefragt …</translation>
    </message>
    <message>
        <source>%1 answered in %2 s (%3).</source>
        <translation>%1 hat in %2 s geantwortet (%3).</translation>
    </message>
</context>
<context>
    <name>HandOff</name>
    <message>
        <source>I&apos;m on a short work break and answered this from memory. Reply in under 150 words, with no preamble:
1. Verdict: one line on how close I was.
2. What I missed or got wrong: up to 3 bullets.
3. The answer: 2–3 plain sentences.
4. Remember this: one vivid line.

Then stop. Don&apos;t ask me anything unless I reply. If experts disagree or it&apos;s a matter of opinion, say so.

Subject: %1

Question: %2

My answer: %3</source>
        <extracomment>The request handed to the chat. Ask for the reply in this language. %1: the subject, %2: the question, %3: the answer. Keep the line breaks.</extracomment>
        <translation>Ich mache gerade eine kurze Arbeitspause und habe das aus dem Gedächtnis beantwortet. Antworte auf Deutsch, in höchstens 150 Wörtern, ohne Einleitung:
1. Urteil: eine Zeile dazu, wie nah ich dran war.
2. Was ich übersehen oder falsch gemacht habe: bis zu 3 Stichpunkte.
3. Die Antwort: 2–3 schlichte Sätze.
4. Zum Merken: eine anschauliche Zeile.

Dann hör auf. Frag mich nichts, solange ich nicht antworte. Wenn Fachleute uneins sind oder es Ansichtssache ist, sag das.

Thema: %1

Frage: %2

Meine Antwort: %3</translation>
    </message>
</context>
<context>
    <name>HistoryDelegate</name>
    <message>
        <source>Show less</source>
        <translation>Weniger zeigen</translation>
    </message>
    <message>
        <source>Show more</source>
        <translation>Mehr zeigen</translation>
    </message>
    <message>
        <source>Remember: %1</source>
        <translation>Merken: %1</translation>
    </message>
</context>
<context>
    <name>HistoryExport</name>
    <message>
        <source>Got it</source>
        <translation>Gewusst</translation>
    </message>
    <message>
        <source>Partly</source>
        <translation>Teilweise</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Daneben</translation>
    </message>
    <message>
        <source>none</source>
        <extracomment>A verdict that was never given.</extracomment>
        <translation>keine</translation>
    </message>
    <message>
        <source>Pondly answers</source>
        <translation>Pondly-Antworten</translation>
    </message>
    <message>
        <source>No answers yet.</source>
        <translation>Noch keine Antworten.</translation>
    </message>
    <message>
        <source>Verdict: %1</source>
        <translation>Bewertung: %1</translation>
    </message>
    <message>
        <source>Unknown date</source>
        <translation>Unbekanntes Datum</translation>
    </message>
    <message>
        <source>Remember: %1</source>
        <translation>Merken: %1</translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <extracomment>A verdict and the day of the answer in the Anki export: &quot;Missed · 8 Jan 2027&quot;.</extracomment>
        <translation>%1 · %2</translation>
    </message>
</context>
<context>
    <name>HistoryExportFile</name>
    <message>
        <source>Markdown (*.md)</source>
        <translation>Markdown (*.md)</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>JSON (*.json)</source>
        <translation>JSON (*.json)</translation>
    </message>
    <message>
        <source>Anki notes (*.txt)</source>
        <translation>Anki-Notizen (*.txt)</translation>
    </message>
    <message>
        <source>Export your answers</source>
        <translation>Antworten exportieren</translation>
    </message>
    <message>
        <source>Could not write %1. Nothing was saved there.</source>
        <translation>%1 ließ sich nicht schreiben. Dort wurde nichts gespeichert.</translation>
    </message>
</context>
<context>
    <name>HistoryList</name>
    <message>
        <source>Nothing answered yet — your past questions and answers will live here.</source>
        <translation>Noch nichts beantwortet – hier sammeln sich deine Fragen und Antworten.</translation>
    </message>
    <message>
        <source>No answers match</source>
        <translation>Keine passenden Antworten</translation>
    </message>
    <message numerus="yes">
        <source>%Ln answers match</source>
        <translation>
            <numerusform>%Ln Antwort passt</numerusform>
            <numerusform>%Ln Antworten passen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HistoryModel</name>
    <message>
        <source>%1, %2: %3 — %4</source>
        <translation>%1, %2: %3 – %4</translation>
    </message>
    <message>
        <source>%1, %2, %3: %4 — %5</source>
        <translation>%1, %2, %3: %4 – %5</translation>
    </message>
</context>
<context>
    <name>HistoryScreen</name>
    <message>
        <source>Sync folder…</source>
        <translation>Sync-Ordner …</translation>
    </message>
    <message>
        <source>Stop syncing</source>
        <translation>Synchronisierung beenden</translation>
    </message>
    <message>
        <source>Keep one history on several computers through a folder that a sync tool keeps alike</source>
        <translation>Einen Verlauf auf mehreren Computern führen, über einen Ordner, den ein Sync-Programm abgleicht</translation>
    </message>
</context>
<context>
    <name>HistorySearchBar</name>
    <message>
        <source>Export…</source>
        <translation>Exportieren …</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Search your answers</source>
        <translation>Deine Antworten durchsuchen</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Thema</translation>
    </message>
    <message>
        <source>All subjects</source>
        <translation>Alle Themen</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>Bewertung</translation>
    </message>
    <message>
        <source>Any verdict</source>
        <translation>Jede Bewertung</translation>
    </message>
    <message>
        <source>No verdict</source>
        <translation>Ohne Bewertung</translation>
    </message>
    <message>
        <source>Save your answers as Markdown, CSV or JSON</source>
        <translation>Deine Antworten als Markdown, CSV oder JSON speichern</translation>
    </message>
    <message>
        <source>Subjects…</source>
        <translation>Themen …</translation>
    </message>
    <message>
        <source>Choose the subjects of your questions, or add your own</source>
        <translation>Wähle die Themen deiner Fragen oder füge eigene hinzu</translation>
    </message>
</context>
<context>
    <name>LookBackScreen</name>
    <message>
        <source>YOUR ANSWER</source>
        <translation>DEINE ANTWORT</translation>
    </message>
    <message>
        <source>Back to the current question →</source>
        <translation>Zurück zur aktuellen Frage →</translation>
    </message>
    <message>
        <source>Back to today →</source>
        <translation>Zurück zu heute →</translation>
    </message>
    <message>
        <source>Then, %1</source>
        <translation>Damals, %1</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>Jetzt</translation>
    </message>
    <message>
        <source>Discuss again</source>
        <translation>Noch mal besprechen</translation>
    </message>
    <message>
        <source>Opens the chat assistant with this question and your answer again</source>
        <translation>Öffnet den Chat-Assistenten noch einmal mit dieser Frage und deiner Antwort</translation>
    </message>
    <message>
        <source>Copy prompt</source>
        <translation>Prompt kopieren</translation>
    </message>
    <message>
        <source>Puts the prompt for the chat on your clipboard</source>
        <translation>Legt den Prompt für den Chat in die Zwischenablage</translation>
    </message>
    <message>
        <source>← Back to the history</source>
        <translation>← Zurück zum Verlauf</translation>
    </message>
    <message>
        <source>When this question comes back for a revisit, from your answers and verdicts</source>
        <translation>Wann diese Frage zur Wiederholung zurückkommt, nach deinen Antworten und Urteilen</translation>
    </message>
</context>
<context>
    <name>NoticeArea</name>
    <message>
        <source>Saving is taking longer than usual</source>
        <translation>Das Speichern dauert länger als üblich</translation>
    </message>
    <message>
        <source>Copy again</source>
        <translation>Erneut kopieren</translation>
    </message>
    <message>
        <source>Couldn&apos;t open your browser. The prompt is on your clipboard: paste it into the chat.</source>
        <translation>Dein Browser ließ sich nicht öffnen. Der Prompt liegt in der Zwischenablage: Füge ihn in den Chat ein.</translation>
    </message>
    <message>
        <source>Your answer is long, so the prompt is on your clipboard: paste it into the chat.</source>
        <translation>Deine Antwort ist lang, darum liegt der Prompt in der Zwischenablage: Füge ihn in den Chat ein.</translation>
    </message>
    <message>
        <source>Your previous Pondly data could not be read and was kept as %1.</source>
        <translation>Deine bisherigen Pondly-Daten ließen sich nicht lesen und wurden als %1 aufbewahrt.</translation>
    </message>
    <message>
        <source>Try again now</source>
        <translation>Jetzt erneut versuchen</translation>
    </message>
    <message>
        <source>The disk is full.</source>
        <translation>Der Datenträger ist voll.</translation>
    </message>
    <message>
        <source>You have used up your share of the disk.</source>
        <translation>Dein Speicherkontingent auf dem Datenträger ist aufgebraucht.</translation>
    </message>
    <message>
        <source>Pondly isn&apos;t allowed to write to %1.</source>
        <translation>Pondly darf nicht in %1 schreiben.</translation>
    </message>
    <message>
        <source>%1 is on a disk that can only be read now.</source>
        <translation>%1 liegt auf einem Datenträger, der gerade nur gelesen werden kann.</translation>
    </message>
    <message>
        <source>The folder %1 isn&apos;t there any more.</source>
        <translation>Den Ordner %1 gibt es nicht mehr.</translation>
    </message>
    <message>
        <source>The disk reported an error while writing to %1.</source>
        <translation>Der Datenträger hat beim Schreiben in %1 einen Fehler gemeldet.</translation>
    </message>
    <message>
        <source>Pondly can&apos;t save your answers to %1.</source>
        <translation>Pondly kann deine Antworten nicht in %1 speichern.</translation>
    </message>
    <message>
        <source>Your answers are kept until Pondly can save them.</source>
        <extracomment>After what a failed save means; the system&apos;s reason follows on the next line.</extracomment>
        <translation>Deine Antworten bleiben erhalten, bis Pondly sie speichern kann.</translation>
    </message>
    <message>
        <source>Your answers were saved to %1.</source>
        <translation>Deine Antworten wurden in %1 gespeichert.</translation>
    </message>
    <message>
        <source>It stays on the clipboard only while Pondly runs.</source>
        <translation>Er bleibt nur in der Zwischenablage, solange Pondly läuft.</translation>
    </message>
    <message>
        <source>Your half-typed answer can&apos;t be kept on disk, so a quit or a crash would take it.</source>
        <extracomment>The system&apos;s reason follows on the next line.</extracomment>
        <translation>Deine halb getippte Antwort kann nicht auf der Platte gesichert werden; nach einem Beenden oder Absturz wäre sie weg.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>NoticeRow</name>
    <message>
        <source>Dismiss</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>PondlyApp</name>
    <message>
        <source>Pondly %1 is available</source>
        <translation>Pondly %1 ist da</translation>
    </message>
    <message>
        <source>Click to open its page.</source>
        <translation>Klicke hier, um die Seite zu öffnen.</translation>
    </message>
    <message numerus="yes">
        <source>Pondly — %n questions are waiting</source>
        <translation>
            <numerusform>Pondly – %n Frage wartet</numerusform>
            <numerusform>Pondly – %n Fragen warten</numerusform>
        </translation>
    </message>
    <message>
        <source>Choose a folder that a sync tool (Syncthing, Nextcloud, Dropbox) keeps alike on your computers</source>
        <translation>Wähle einen Ordner, den ein Sync-Programm (Syncthing, Nextcloud, Dropbox) auf deinen Computern abgleicht</translation>
    </message>
    <message>
        <source>Verdict from a model…</source>
        <translation>Urteil von einem Modell …</translation>
    </message>
    <message>
        <source>Sync folder</source>
        <translation>Sync-Ordner</translation>
    </message>
</context>
<context>
    <name>PopoverView</name>
    <message>
        <source>Previous question and your answer (%1)</source>
        <translation>Vorige Frage und deine Antwort (%1)</translation>
    </message>
    <message>
        <source>Previous question and your answer</source>
        <translation>Vorige Frage und deine Antwort</translation>
    </message>
    <message>
        <source>Forward (%1)</source>
        <translation>Weiter (%1)</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Pondly lives in your tray: click %1 there any time</source>
        <translation>Pondly wohnt im Infobereich: Klick dort jederzeit auf %1</translation>
    </message>
</context>
<context>
    <name>ProgressHeader</name>
    <message>
        <source>No answers yet — your streak and progress will show here.</source>
        <translation>Noch keine Antworten – deine Serie und dein Fortschritt erscheinen hier.</translation>
    </message>
    <message>
        <source>No streak right now — answer today to start one</source>
        <translation>Gerade keine Serie – antworte heute, um eine zu beginnen</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n answers</source>
        <translation>
            <numerusform>%1: %n Antwort</numerusform>
            <numerusform>%1: %n Antworten</numerusform>
        </translation>
    </message>
    <message>
        <source>Got it %1% · Partly %2% · Missed %3%</source>
        <translation>Gewusst %1 % · Teilweise %2 % · Daneben %3 %</translation>
    </message>
    <message numerus="yes">
        <source>%Ln days in a row</source>
        <translation>
            <numerusform>%Ln Tag in Folge</numerusform>
            <numerusform>%Ln Tage in Folge</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln answered</source>
        <translation>
            <numerusform>%Ln beantwortet</numerusform>
            <numerusform>%Ln beantwortet</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1: %Ln answered</source>
        <translation>
            <numerusform>%1: %Ln beantwortet</numerusform>
            <numerusform>%1: %Ln beantwortet</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ProgressMarks</name>
    <message numerus="yes">
        <source>%n of 3 answered today</source>
        <translation>
            <numerusform>%n von 3 heute beantwortet</numerusform>
            <numerusform>%n von 3 heute beantwortet</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>QuestionCard</name>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>QuestionScreen</name>
    <message>
        <source>Answer in your own words…</source>
        <translation>Antworte in eigenen Worten …</translation>
    </message>
    <message>
        <source>Your answer</source>
        <translation>Deine Antwort</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>Swap in a different question — doesn&apos;t use up one of today&apos;s three</source>
        <translation>Gegen eine andere Frage tauschen – zählt nicht zu den drei von heute</translation>
    </message>
    <message>
        <source>Answer &amp; discuss →</source>
        <translation>Antworten &amp; besprechen →</translation>
    </message>
    <message>
        <source>Saves your answer and opens the chat assistant for a quick verdict and the answer (%1)</source>
        <translation>Speichert deine Antwort und öffnet den Chat-Assistenten für eine kurze Bewertung und die Lösung (%1)</translation>
    </message>
    <message>
        <source>Revisit · first answered %1</source>
        <translation>Wiederholung · zuerst beantwortet am %1</translation>
    </message>
</context>
<context>
    <name>QuitPrompt</name>
    <message>
        <source>Some answers are not saved yet</source>
        <translation>Einige Antworten sind noch nicht gespeichert</translation>
    </message>
    <message>
        <source>Quit anyway</source>
        <translation>Trotzdem beenden</translation>
    </message>
    <message>
        <source>Keep Pondly running</source>
        <translation>Pondly weiterlaufen lassen</translation>
    </message>
    <message numerus="yes">
        <source>%n answers will be lost if you quit now.</source>
        <translation>
            <numerusform>%n Antwort geht verloren, wenn du jetzt beendest.</numerusform>
            <numerusform>%n Antworten gehen verloren, wenn du jetzt beendest.</numerusform>
        </translation>
    </message>
    <message>
        <source>What is not saved will be lost if you quit now.</source>
        <translation>Was nicht gespeichert ist, geht verloren, wenn du jetzt beendest.</translation>
    </message>
    <message>
        <source>Save them to a file…</source>
        <translation>In einer Datei sichern …</translation>
    </message>
    <message>
        <source>Save the answers that are not saved</source>
        <translation>Die nicht gespeicherten Antworten sichern</translation>
    </message>
</context>
<context>
    <name>ReminderRow</name>
    <message>
        <source>One notification a day at this time while questions are still open</source>
        <translation>Eine Benachrichtigung am Tag zu dieser Uhrzeit, solange noch Fragen offen sind</translation>
    </message>
    <message>
        <source>Reminder time</source>
        <translation>Uhrzeit der Erinnerung</translation>
    </message>
    <message>
        <source>Remind me at</source>
        <comment>followed by the time field</comment>
        <translation>Erinnere mich um</translation>
    </message>
</context>
<context>
    <name>SessionEnd</name>
    <message>
        <source>ended by %1 before everything was saved: %2</source>
        <translation>durch %1 beendet, bevor alles gespeichert war: %2</translation>
    </message>
    <message>
        <source>the loss of the display</source>
        <translation>den Verlust des Bildschirms</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>Pondly cannot use its private folder %1.</source>
        <translation>Pondly kann seinen privaten Ordner %1 nicht verwenden.</translation>
    </message>
    <message>
        <source>Pondly cannot lock %1.</source>
        <translation>Pondly kann %1 nicht sperren.</translation>
    </message>
    <message>
        <source>Pondly is already running but did not answer.</source>
        <translation>Pondly läuft bereits, antwortet aber nicht.</translation>
    </message>
    <message>
        <source>Another Pondly holds the folder %1.</source>
        <translation>Ein anderes Pondly belegt den Ordner %1.</translation>
    </message>
    <message>
        <source>Pondly cannot lock its data folder, so it does not start: %1</source>
        <translation>Pondly kann seinen Datenordner nicht sperren und startet daher nicht: %1</translation>
    </message>
</context>
<context>
    <name>SubjectNames</name>
    <message>
        <source>Biology</source>
        <comment>the subject</comment>
        <translation>Biologie</translation>
    </message>
    <message>
        <source>History</source>
        <comment>the subject</comment>
        <translation>Geschichte</translation>
    </message>
    <message>
        <source>Philosophy</source>
        <comment>the subject</comment>
        <translation>Philosophie</translation>
    </message>
    <message>
        <source>Religion</source>
        <comment>the subject</comment>
        <translation>Religion</translation>
    </message>
    <message>
        <source>Finance</source>
        <comment>the subject</comment>
        <translation>Finanzen</translation>
    </message>
    <message>
        <source>Economics</source>
        <comment>the subject</comment>
        <translation>Volkswirtschaft</translation>
    </message>
    <message>
        <source>Markets</source>
        <comment>the subject</comment>
        <translation>Märkte</translation>
    </message>
    <message>
        <source>Physics</source>
        <comment>the subject</comment>
        <translation>Physik</translation>
    </message>
    <message>
        <source>Psychology</source>
        <comment>the subject</comment>
        <translation>Psychologie</translation>
    </message>
    <message>
        <source>Geography</source>
        <comment>the subject</comment>
        <translation>Geografie</translation>
    </message>
</context>
<context>
    <name>SubjectsDialog</name>
    <message>
        <source>Add questions…</source>
        <translation>Fragen hinzufügen …</translation>
    </message>
    <message>
        <source>Subjects</source>
        <translation>Themen</translation>
    </message>
    <message>
        <source>Add your own questions</source>
        <translation>Eigene Fragen hinzufügen</translation>
    </message>
    <message>
        <source>Questions (*.json *.txt);;All files (*)</source>
        <translation>Fragen (*.json *.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The day&apos;s questions come from the subjects you tick. A change applies from the next question picked.</source>
        <translation>Die Fragen des Tages kommen aus den Themen, die du ankreuzt. Eine Änderung gilt ab der nächsten gewählten Frage.</translation>
    </message>
    <message>
        <source>At least one subject stays on, so there is always something to ask.</source>
        <translation>Mindestens ein Thema bleibt an, damit es immer etwas zu fragen gibt.</translation>
    </message>
    <message>
        <source>%1 (your questions)</source>
        <translation>%1 (deine Fragen)</translation>
    </message>
    <message>
        <source>%1: a subject&apos;s file name takes letters, digits, - and _ only, and no shipped subject&apos;s name</source>
        <translation>%1: Der Dateiname eines Themas darf nur Buchstaben, Ziffern, - und _ enthalten und nicht der eines mitgelieferten Themas sein</translation>
    </message>
    <message>
        <source>%1: not a JSON array of strings</source>
        <translation>%1: kein JSON-Array von Zeichenketten</translation>
    </message>
    <message>
        <source>Passed over in %1:
%2</source>
        <translation>Übergangen in %1:
%2</translation>
    </message>
    <message>
        <source>Added “%1” with your questions. It is on from the next question picked.</source>
        <translation>„%1“ mit deinen Fragen hinzugefügt. Es ist ab der nächsten gewählten Frage dabei.</translation>
    </message>
    <message>
        <source>Nothing was added from %1: %2</source>
        <translation>Aus %1 wurde nichts hinzugefügt: %2</translation>
    </message>
    <message>
        <source>it could not be read (%1).</source>
        <translation>sie konnte nicht gelesen werden (%1).</translation>
    </message>
    <message>
        <source>it is too big for a list of questions.</source>
        <translation>sie ist zu groß für eine Liste von Fragen.</translation>
    </message>
    <message>
        <source>line %1 is not UTF-8 text.</source>
        <translation>Zeile %1 ist kein UTF-8-Text.</translation>
    </message>
    <message>
        <source>line %1: it starts like JSON but is not a valid JSON array.</source>
        <translation>Zeile %1: Sie beginnt wie JSON, ist aber kein gültiges JSON-Array.</translation>
    </message>
    <message>
        <source>line %1: the question is longer than %2 characters.</source>
        <translation>Zeile %1: Die Frage ist länger als %2 Zeichen.</translation>
    </message>
    <message>
        <source>line %1 repeats the question on line %2.</source>
        <translation>Zeile %1 wiederholt die Frage aus Zeile %2.</translation>
    </message>
    <message>
        <source>it holds no questions.</source>
        <translation>sie enthält keine Fragen.</translation>
    </message>
    <message>
        <source>a subject&apos;s name is its file&apos;s name, which may hold letters, digits, - and _ only and must not be a shipped subject&apos;s: rename the file.</source>
        <translation>Der Name eines Themas ist der Name seiner Datei, der nur Buchstaben, Ziffern, - und _ enthalten und nicht der eines mitgelieferten Themas sein darf: Benenne die Datei um.</translation>
    </message>
    <message>
        <source>the questions could not be saved (%1).</source>
        <translation>die Fragen konnten nicht gespeichert werden (%1).</translation>
    </message>
    <message>
        <source>Your own questions come from a file you add: plain text with one question on each line and no blank lines between them, or a JSON array of strings such as [&quot;What is a cell?&quot;, &quot;Why do leaves fall?&quot;]. The file&apos;s name is the subject&apos;s: word-roots.txt adds “word roots”.</source>
        <translation>Eigene Fragen kommen aus einer Datei, die du hinzufügst: reiner Text mit einer Frage pro Zeile und ohne Leerzeilen dazwischen, oder ein JSON-Array von Zeichenketten wie [&quot;Was ist eine Zelle?&quot;, &quot;Warum fallen Blätter?&quot;]. Der Name der Datei ist der des Themas: word-roots.txt fügt „word roots“ hinzu.</translation>
    </message>
    <message>
        <source>Remove…</source>
        <translation>Entfernen …</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>%1 entfernen</translation>
    </message>
    <message>
        <source>%1: another subject has this name in other capitals</source>
        <translation>%1: Ein anderes Thema hat diesen Namen in anderer Groß- und Kleinschreibung</translation>
    </message>
    <message>
        <source>%1: too big for a list of questions</source>
        <translation>%1: zu groß für eine Liste von Fragen</translation>
    </message>
    <message numerus="yes">
        <source>Replace the %n questions of %1?</source>
        <translation>
            <numerusform>Die %n Frage von %1 ersetzen?</numerusform>
            <numerusform>Die %n Fragen von %1 ersetzen?</numerusform>
        </translation>
    </message>
    <message>
        <source>The questions of %1 take their place. Your answers stay in the history.</source>
        <translation>Die Fragen aus %1 treten an ihre Stelle. Deine Antworten bleiben im Verlauf.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Remove “%1”?</source>
        <translation>„%1“ entfernen?</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Removed “%1”. Your answers to its questions stay in the history.</source>
        <translation>„%1“ entfernt. Deine Antworten auf seine Fragen bleiben im Verlauf.</translation>
    </message>
    <message>
        <source>“%1” could not be removed: %2</source>
        <translation>„%1“ ließ sich nicht entfernen: %2</translation>
    </message>
    <message>
        <source>item %1 (line %2): every item of the array must be a question in quotes.</source>
        <translation>Eintrag %1 (Zeile %2): Jeder Eintrag des Arrays muss eine Frage in Anführungszeichen sein.</translation>
    </message>
    <message>
        <source>item %1 (line %2) is empty: every item must be a question.</source>
        <translation>Eintrag %1 (Zeile %2) ist leer: Jeder Eintrag muss eine Frage sein.</translation>
    </message>
    <message>
        <source>line %1 is blank: every line must be a question.</source>
        <translation>Zeile %1 ist leer: Jede Zeile muss eine Frage sein.</translation>
    </message>
    <message>
        <source>item %1 (line %2): the question is longer than %3 characters.</source>
        <translation>Eintrag %1 (Zeile %2): Die Frage ist länger als %3 Zeichen.</translation>
    </message>
    <message>
        <source>item %1 (line %2) repeats item %3 (line %4).</source>
        <translation>Eintrag %1 (Zeile %2) wiederholt Eintrag %3 (Zeile %4).</translation>
    </message>
    <message>
        <source>it is an export of answers (%1), not a file of questions.</source>
        <translation>sie ist ein Export von Antworten (%1), keine Datei mit Fragen.</translation>
    </message>
    <message>
        <source>Its file is deleted from %1. Your answers to its questions stay in the history.</source>
        <translation>Seine Datei wird aus %1 gelöscht. Deine Antworten auf seine Fragen bleiben im Verlauf.</translation>
    </message>
    <message>
        <source>item %1 (line %2): the question holds an escape such as \ud800 that is only half of a character.</source>
        <translation>Eintrag %1 (Zeile %2): Die Frage enthält ein Escape wie \ud800, das nur ein halbes Zeichen ist.</translation>
    </message>
    <message>
        <source>line %1 has columns separated by tabs, like an export of answers: a file of questions has one question on each line and nothing else.</source>
        <translation>Zeile %1 hat durch Tabulatoren getrennte Spalten wie ein Export von Antworten: Eine Datei mit Fragen hat eine Frage pro Zeile und sonst nichts.</translation>
    </message>
    <message>
        <source>there is a subject %1 already, its name in other capitals: rename the file to %1 to replace it, or give it a name of its own.</source>
        <translation>es gibt schon ein Thema %1 mit diesem Namen in anderer Groß- und Kleinschreibung: Benenne die Datei in %1 um, um es zu ersetzen, oder gib ihr einen eigenen Namen.</translation>
    </message>
</context>
<context>
    <name>SyncStatus</name>
    <message>
        <source>The sync folder is missing</source>
        <translation>Der Sync-Ordner fehlt</translation>
    </message>
    <message>
        <source>A file in the sync folder can&apos;t be read: %1</source>
        <translation>Eine Datei im Sync-Ordner lässt sich nicht lesen: %1</translation>
    </message>
    <message>
        <source>This computer&apos;s file can&apos;t be written to the sync folder: %1</source>
        <translation>Die Datei dieses Computers lässt sich nicht in den Sync-Ordner schreiben: %1</translation>
    </message>
    <message>
        <source>Another computer used this computer&apos;s sync id; this one has a new one now</source>
        <translation>Ein anderer Computer hat die Sync-Kennung dieses Computers benutzt; dieser hat jetzt eine neue</translation>
    </message>
    <message>
        <source>Syncing; no other device yet</source>
        <translation>Synchronisierung an; noch kein anderes Gerät</translation>
    </message>
    <message>
        <source>%1 · today %2</source>
        <translation>%1 · heute %2</translation>
    </message>
    <message numerus="yes">
        <source>Syncing; %n other machine not seen since %1</source>
        <translation>
            <numerusform>Synchronisierung an; %n anderer Computer seit %1 nicht gesehen</numerusform>
            <numerusform>Synchronisierung an; %n andere Computer seit %1 nicht gesehen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Syncing; %n other machines not seen since %1</source>
        <translation>
            <numerusform>Synchronisierung an; %n anderer Computer seit %1 nicht gesehen</numerusform>
            <numerusform>Synchronisierung an; %n andere Computer seit %1 nicht gesehen</numerusform>
        </translation>
    </message>
    <message>
        <source>Synced with %1</source>
        <translation>Synchronisiert mit %1</translation>
    </message>
    <message numerus="yes">
        <source>and %n machine not seen since %1</source>
        <translation>
            <numerusform>und %n Computer seit %1 nicht gesehen</numerusform>
            <numerusform>und %n Computer seit %1 nicht gesehen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %n machines not seen since %1</source>
        <translation>
            <numerusform>und %n Computer seit %1 nicht gesehen</numerusform>
            <numerusform>und %n Computer seit %1 nicht gesehen</numerusform>
        </translation>
    </message>
    <message>
        <source>That is Pondly&apos;s own data folder; pick a folder of its own for syncing</source>
        <translation>Das ist Pondlys eigener Datenordner; wähle einen eigenen Ordner zum Synchronisieren</translation>
    </message>
    <message>
        <source>That folder lies inside Pondly&apos;s data folder; pick one outside it</source>
        <translation>Dieser Ordner liegt in Pondlys Datenordner; wähle einen außerhalb davon</translation>
    </message>
    <message>
        <source>That folder holds Pondly&apos;s data folder, which must not be synced; pick one beside it</source>
        <translation>Dieser Ordner enthält Pondlys Datenordner, der nicht synchronisiert werden darf; wähle einen daneben</translation>
    </message>
    <message>
        <source>The sync folder must be given as a full path</source>
        <translation>Der Sync-Ordner muss als vollständiger Pfad angegeben sein</translation>
    </message>
    <message>
        <source>The sync folder in settings.ini is not used: %1</source>
        <translation>Der Sync-Ordner aus settings.ini wird nicht benutzt: %1</translation>
    </message>
</context>
<context>
    <name>TrayItem</name>
    <message>
        <source>Open Pondly</source>
        <translation>Pondly öffnen</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Beim Anmelden starten</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>Nach Updates suchen …</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Remind me at…</source>
        <translation>Erinnere mich um …</translation>
    </message>
    <message>
        <source>Sync folder…</source>
        <translation>Sync-Ordner …</translation>
    </message>
    <message>
        <source>Stop syncing</source>
        <translation>Synchronisierung beenden</translation>
    </message>
    <message>
        <source>History</source>
        <comment>the list of your answers</comment>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Subjects…</source>
        <translation>Themen …</translation>
    </message>
    <message>
        <source>Verdict from a model…</source>
        <translation>Urteil von einem Modell …</translation>
    </message>
    <message>
        <source>Remind me at %1…</source>
        <extracomment>The tray menu&apos;s item while a daily reminder is set: &quot;Remind me at 18:30…&quot;.</extracomment>
        <translation>Erinnere mich um %1 …</translation>
    </message>
</context>
<context>
    <name>TrayTooltip</name>
    <message>
        <source>Saving is taking longer than usual</source>
        <translation>Das Speichern dauert länger als üblich</translation>
    </message>
    <message>
        <source>Pondly — no questions found</source>
        <translation>Pondly – keine Fragen gefunden</translation>
    </message>
    <message numerus="yes">
        <source>Pondly — %n question left today</source>
        <translation>
            <numerusform>Pondly – heute noch %n Frage</numerusform>
            <numerusform>Pondly – heute noch %n Fragen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Pondly — %n questions left today</source>
        <translation>
            <numerusform>Pondly – heute noch %n Frage</numerusform>
            <numerusform>Pondly – heute noch %n Fragen</numerusform>
        </translation>
    </message>
    <message>
        <source>Pondly — done for today</source>
        <translation>Pondly – für heute fertig</translation>
    </message>
    <message>
        <source>Your answers can&apos;t be saved right now</source>
        <translation>Deine Antworten lassen sich gerade nicht speichern</translation>
    </message>
</context>
<context>
    <name>UpdateController</name>
    <message>
        <source>The update server did not answer in time.</source>
        <translation>Der Update-Server hat nicht rechtzeitig geantwortet.</translation>
    </message>
    <message>
        <source>The update address is not a secure (https) address.</source>
        <translation>Die Update-Adresse ist keine sichere (https-)Adresse.</translation>
    </message>
    <message>
        <source>The update server sent Pondly to an address that is not secure.</source>
        <translation>Der Update-Server hat Pondly an eine unsichere Adresse weitergeleitet.</translation>
    </message>
    <message>
        <source>The update information is larger than expected.</source>
        <translation>Die Update-Informationen sind größer als erwartet.</translation>
    </message>
    <message>
        <source>The update server answered with error %1.</source>
        <translation>Der Update-Server hat mit Fehler %1 geantwortet.</translation>
    </message>
    <message>
        <source>The update server could not be reached: %1</source>
        <translation>Der Update-Server ist nicht erreichbar: %1</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Pondly Updates</source>
        <translation>Pondly-Updates</translation>
    </message>
    <message>
        <source>Open Download Page</source>
        <translation>Download-Seite öffnen</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Suche nach Updates …</translation>
    </message>
    <message>
        <source>Pondly %1 is available</source>
        <translation>Pondly %1 ist da</translation>
    </message>
    <message>
        <source>You have version %1.</source>
        <translation>Du hast Version %1.</translation>
    </message>
    <message>
        <source>You&apos;re up to date</source>
        <translation>Pondly ist auf dem neuesten Stand</translation>
    </message>
    <message>
        <source>Pondly %1 is the newest version.</source>
        <translation>Pondly %1 ist die neueste Version.</translation>
    </message>
    <message>
        <source>Couldn&apos;t check for updates</source>
        <translation>Die Suche nach Updates ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>Updates come from your package manager</source>
        <translation>Updates kommen über deine Paketverwaltung</translation>
    </message>
    <message>
        <source>Pondly %1 is updated with the rest of your system, for example with apt or your software centre.</source>
        <translation>Pondly %1 wird mit dem Rest deines Systems aktualisiert, zum Beispiel mit apt oder deiner Softwareverwaltung.</translation>
    </message>
</context>
<context>
    <name>UpdateFeed</name>
    <message>
        <source>The update information is larger than expected.</source>
        <translation>Die Update-Informationen sind größer als erwartet.</translation>
    </message>
    <message>
        <source>The update information could not be read.</source>
        <translation>Die Update-Informationen konnten nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The update information has no valid version number.</source>
        <translation>Die Update-Informationen enthalten keine gültige Versionsnummer.</translation>
    </message>
    <message>
        <source>The update information has no secure (https) address.</source>
        <translation>Die Update-Informationen enthalten keine sichere (https-)Adresse.</translation>
    </message>
</context>
<context>
    <name>VerdictChoice</name>
    <message>
        <source>Got it</source>
        <translation>Gewusst</translation>
    </message>
    <message>
        <source>Partly</source>
        <translation>Teilweise</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Daneben</translation>
    </message>
    <message>
        <source>Suggested by the model: click to confirm</source>
        <translation>Vom Modell vorgeschlagen: zum Bestätigen klicken</translation>
    </message>
    <message>
        <source>Suggested by %1: click to confirm</source>
        <translation>Von %1 vorgeschlagen: zum Bestätigen klicken</translation>
    </message>
</context>
<context>
    <name>VerdictPromptRow</name>
    <message>
        <source>How did it go?</source>
        <translation>Wie ist es gelaufen?</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Nicht jetzt</translation>
    </message>
    <message>
        <source>How did it go with “%1”?</source>
        <translation>Wie lief es mit „%1“?</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>the data folder&apos;s path is not valid UTF-8, so Pondly cannot save there: %1</source>
        <translation>der Pfad des Datenordners ist kein gültiges UTF-8, daher kann Pondly dort nicht speichern: %1</translation>
    </message>
    <message>
        <source>Pondly asks you three short questions a day from the tray.
Drive a running Pondly from scripts with pondlyctl.</source>
        <translation>Pondly stellt dir jeden Tag drei kurze Fragen, direkt aus dem Infobereich.
Mit pondlyctl steuerst du ein laufendes Pondly aus Skripten.</translation>
    </message>
    <message>
        <source>no display to show Pondly on; to run it headless, start it as QT_QPA_PLATFORM=offscreen pondly</source>
        <translation>kein Bildschirm, auf dem Pondly erscheinen kann; ohne Bildschirm startest du es mit QT_QPA_PLATFORM=offscreen pondly</translation>
    </message>
    <message>
        <source>%1: the write did not end in time</source>
        <translation>%1: das Schreiben wurde nicht rechtzeitig fertig</translation>
    </message>
    <message>
        <source>the half-typed answer: %1</source>
        <translation>die halb getippte Antwort: %1</translation>
    </message>
    <message>
        <source>the half-typed answer: %1: the write did not end in time</source>
        <translation>die halb getippte Antwort: %1: das Schreiben wurde nicht rechtzeitig fertig</translation>
    </message>
</context>
<context>
    <name>pondlyctl</name>
    <message>
        <source>Read the reply from &lt;path&gt; (default %1).</source>
        <translation>Die Antwort aus &lt;Pfad&gt; lesen (Standard: %1).</translation>
    </message>
    <message>
        <source>path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>command [argument]</source>
        <translation>Befehl [Argument]</translation>
    </message>
    <message>
        <source>%1 (see --help)</source>
        <translation>%1 (siehe --help)</translation>
    </message>
    <message>
        <source>no command given (see --help)</source>
        <translation>kein Befehl angegeben (siehe --help)</translation>
    </message>
    <message>
        <source>%1 takes exactly one argument; quote it</source>
        <translation>%1 erwartet genau ein Argument; setze es in Anführungszeichen</translation>
    </message>
    <message>
        <source>%1 takes no argument</source>
        <translation>%1 erwartet kein Argument</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot; (see --help)</source>
        <translation>unbekannter Befehl „%1“ (siehe --help)</translation>
    </message>
    <message>
        <source>no session bus to reach Pondly on</source>
        <translation>kein Sitzungsbus, über den Pondly erreichbar wäre</translation>
    </message>
    <message>
        <source>could not send the command on the session bus</source>
        <translation>der Befehl ließ sich nicht über den Sitzungsbus senden</translation>
    </message>
    <message>
        <source>no answer from Pondly within 3 seconds; is it running?</source>
        <translation>keine Antwort von Pondly binnen 3 Sekunden; läuft es?</translation>
    </message>
    <message>
        <source>command</source>
        <translation>Befehl</translation>
    </message>
    <message>
        <source>export: %1 (see --help)</source>
        <translation>export: %1 (siehe --help)</translation>
    </message>
    <message>
        <source>export takes no argument but --format and --output (see --help)</source>
        <translation>export nimmt außer --format und --output kein Argument (siehe --help)</translation>
    </message>
    <message>
        <source>unknown export format &quot;%1&quot;; use markdown, csv, json or anki</source>
        <translation>unbekanntes Exportformat „%1“; möglich sind markdown, csv, json oder anki</translation>
    </message>
    <message>
        <source>--output needs a file name</source>
        <translation>--output braucht einen Dateinamen</translation>
    </message>
    <message>
        <source>no data folder to find the history in (is HOME set?)</source>
        <translation>kein Datenordner, in dem der Verlauf liegen könnte (ist HOME gesetzt?)</translation>
    </message>
    <message>
        <source>no Pondly history at %1</source>
        <translation>kein Pondly-Verlauf unter %1</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 lässt sich nicht lesen: %2</translation>
    </message>
    <message>
        <source>cannot read %1: not a Pondly state file</source>
        <translation>%1 lässt sich nicht lesen: keine Pondly-Zustandsdatei</translation>
    </message>
    <message>
        <source>cannot write the history to standard output</source>
        <translation>der Verlauf lässt sich nicht auf die Standardausgabe schreiben</translation>
    </message>
    <message>
        <source>%1 is Pondly&apos;s state file; export to another file</source>
        <translation>%1 ist Pondlys Zustandsdatei; exportiere in eine andere Datei</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 lässt sich nicht schreiben: %2</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>es ist ein Ordner</translation>
    </message>
    <message>
        <source>cannot read the answer from standard input</source>
        <translation>die Antwort kann nicht von der Standardeingabe gelesen werden</translation>
    </message>
    <message>
        <source>the answer is %1 characters long; Pondly takes at most %2</source>
        <translation>die Antwort ist %1 Zeichen lang; Pondly nimmt höchstens %2</translation>
    </message>
    <message>
        <source>recorded, but Pondly did not say whether it is saved</source>
        <translation>gespeichert, aber Pondly hat nicht gesagt, ob sie auf der Platte ist</translation>
    </message>
    <message>
        <source>recorded, but not saved yet: %1</source>
        <translation>gespeichert, aber noch nicht auf der Platte: %1</translation>
    </message>
    <message>
        <source>saving is taking longer than usual</source>
        <translation>das Speichern dauert länger als üblich</translation>
    </message>
    <message>
        <source>the answer holds a NUL character, which Pondly cannot take</source>
        <translation>die Antwort enthält ein NUL-Zeichen, das Pondly nicht annehmen kann</translation>
    </message>
    <message>
        <source>nothing to answer</source>
        <translation>nichts zu beantworten</translation>
    </message>
    <message>
        <source>the app quit; the answer is on disk</source>
        <translation>die App wurde beendet; die Antwort ist auf der Platte</translation>
    </message>
    <message>
        <source>state, answer TEXT, status, skip, grade, send RAW or export.</source>
        <translation>state, answer TEXT, status, skip, grade, send ROH oder export.</translation>
    </message>
    <message>
        <source>no grade yet: the model is still grading the last answer</source>
        <translation>noch kein Urteil: das Modell beurteilt die letzte Antwort noch</translation>
    </message>
    <message>
        <source>no grade: grading failed: %1</source>
        <translation>kein Urteil: die Beurteilung ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>no grade yet for the last answer</source>
        <translation>noch kein Urteil zur letzten Antwort</translation>
    </message>
    <message>
        <source>Drives a running Pondly through its automation hook on the session bus, and
exports the history of answers.

Commands:
  state         Print the app&apos;s state (menu title, current question, counts).
  answer TEXT   Answer the current question with TEXT and print the menu title
                and the address the answer would open (&quot;nil&quot; when nothing was
                recorded). No browser is opened. Waits up to 5 seconds for the
                answer to reach the disk. TEXT &quot;-&quot; reads the answer from
                standard input (for answers longer than an argument may be).
  status        Print whether every answer is on disk: saveStatus &quot;saved&quot;,
                &quot;saving&quot; or &quot;failing&quot;, and saveError, the reason of a failure.
  skip          Swap the current question for another. Prints nothing; the
                app sends no reply, so success only means the request was sent.
  grade         Print the model&apos;s verdict on the last answer as JSON; exit 1
                saying why when there is none (not yet, grading, failed).
  send RAW      Send RAW as the command, unchanged. Prints a snapshot if one
                appears within 1 second; succeeds once sent either way.
  export [--format markdown|csv|json|anki] [--output FILE]
                Print every answer, or write them to FILE (a regular file is
                replaced whole, and only once complete; a device, a FIFO or a
                pipe is written as it is). Read from the state file,
                Oxlet/state.json under $XDG_DATA_HOME (default ~/.local/share),
                which is never changed; Pondly need not be running. Markdown by
                default: one section per day, newest first. CSV and JSON: one
                record per answer, oldest first, dates in ISO 8601 with the
                local offset. Anki: notes for Anki&apos;s text import, question,
                answer and tags (subject, verdict) separated by tabs.

Exit status: 0 on success; 1 when there is no session bus or no app answered
state, status or answer within 3 seconds, or export could not read the state
file or write FILE; 2 for a usage error, or an answer that is blank or holds a
NUL character; 3 when the answer was recorded but is not on disk yet (the
reason on standard error; Pondly keeps it and retries).
Options go before the command (export&apos;s own after it); everything after the
command is taken as it is.</source>
        <translation>Steuert ein laufendes Pondly über seine Automatisierung auf dem Sitzungsbus und
exportiert den Verlauf der Antworten.

Befehle:
  state         Den Zustand der App ausgeben (Menütitel, aktuelle Frage,
                Zähler).
  answer TEXT   Die aktuelle Frage mit TEXT beantworten und den Menütitel und
                die Adresse ausgeben, die die Antwort öffnen würde („nil“,
                wenn nichts gespeichert wurde). Es öffnet sich kein Browser.
                Wartet bis zu 5 Sekunden, bis die Antwort auf der Platte ist.
                TEXT „-“ liest die Antwort von der Standardeingabe (für
                Antworten, die länger sind, als ein Argument sein darf).
  status        Ausgeben, ob jede Antwort auf der Platte ist: saveStatus
                „saved“, „saving“ oder „failing“, und saveError, der Grund
                eines Fehlers.
  skip          Die aktuelle Frage gegen eine andere tauschen. Gibt nichts aus;
                die App antwortet nicht, Erfolg heißt also nur: gesendet.
  grade         Das Urteil des Modells zur letzten Antwort als JSON ausgeben;
                Ende mit 1 und dem Grund, wenn es keins gibt (noch nicht,
                wird beurteilt, fehlgeschlagen).
  send ROH      ROH unverändert als Befehl senden. Gibt einen Schnappschuss
                aus, wenn binnen 1 Sekunde einer erscheint; gelingt in jedem
                Fall, sobald gesendet.
  export [--format markdown|csv|json|anki] [--output DATEI]
                Alle Antworten ausgeben oder in DATEI schreiben (eine normale
                Datei wird als Ganzes ersetzt, erst wenn vollständig; ein Gerät,
                ein FIFO oder eine Pipe wird so beschrieben, wie es ist).
                Gelesen wird die Zustandsdatei Oxlet/state.json unter
                $XDG_DATA_HOME (Standard: ~/.local/share), die nie verändert
                wird; Pondly muss nicht laufen. Standard ist Markdown: ein
                Abschnitt pro Tag, neueste zuerst. CSV und JSON: ein Eintrag pro
                Antwort, älteste zuerst, Daten in ISO 8601 mit dem lokalen
                Versatz. Anki: Notizen für Ankis Textimport, Frage, Antwort
                und Schlagwörter (Thema, Bewertung), durch Tabulatoren getrennt.

Exit-Status: 0 bei Erfolg; 1, wenn es keinen Sitzungsbus gibt, keine App binnen
3 Sekunden auf state, status oder answer geantwortet hat oder export die
Zustandsdatei nicht lesen oder DATEI nicht schreiben konnte; 2 bei falschem
Aufruf oder einer Antwort, die leer ist oder ein NUL-Zeichen enthält; 3, wenn die
Antwort gespeichert, aber noch nicht auf der Platte ist (der Grund auf der
Standardfehlerausgabe; Pondly behält sie und versucht es weiter).
Optionen stehen vor dem Befehl (die von export danach); alles nach dem Befehl
wird genommen, wie es ist.</translation>
    </message>
</context>
</TS>
