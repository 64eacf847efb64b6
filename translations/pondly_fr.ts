<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>BankErrorCard</name>
    <message>
        <source>Pondly can&apos;t find its questions</source>
        <translation>Pondly ne trouve pas ses questions</translation>
    </message>
    <message>
        <source>Looked in:</source>
        <translation>Cherché dans :</translation>
    </message>
</context>
<context>
    <name>CopyConfirmation</name>
    <message>
        <source>Copied</source>
        <translation>Copié</translation>
    </message>
</context>
<context>
    <name>DateText</name>
    <message>
        <source>%1, %2</source>
        <extracomment>A day and its time of day: &quot;Mar 5, 2025, 3:04 PM&quot;.</extracomment>
        <translation>%1 à %2</translation>
    </message>
    <message>
        <source>Due for a revisit</source>
        <translation>À revoir dès maintenant</translation>
    </message>
    <message>
        <source>Back tomorrow</source>
        <translation>De retour demain</translation>
    </message>
    <message numerus="yes">
        <source>Back in %n days</source>
        <translation>
            <numerusform>De retour dans %n jour</numerusform>
            <numerusform>De retour dans %n jours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Back in about %n months</source>
        <translation>
            <numerusform>De retour dans environ %n mois</numerusform>
            <numerusform>De retour dans environ %n mois</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Back in about %n weeks</source>
        <translation>
            <numerusform>De retour dans environ %n semaine</numerusform>
            <numerusform>De retour dans environ %n semaines</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Answer now</source>
        <translation>Répondre maintenant</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Pas maintenant</translation>
    </message>
</context>
<context>
    <name>DoneCard</name>
    <message>
        <source>Congratulations — you&apos;re done for today!</source>
        <translation>Bravo, c’est fini pour aujourd’hui&#x202f;!</translation>
    </message>
    <message>
        <source>Ask me another</source>
        <translation>Une autre question</translation>
    </message>
    <message>
        <source>One more question, just for today — it won&apos;t change tomorrow&apos;s three</source>
        <translation>Une question de plus, rien que pour aujourd’hui – les trois de demain ne changent pas</translation>
    </message>
    <message>
        <source>Revisit one</source>
        <translation>Revoir une question</translation>
    </message>
    <message>
        <source>A question you answered before, due again — see what stuck</source>
        <translation>Une question à laquelle vous avez déjà répondu et qui revient – voyez ce qui est resté</translation>
    </message>
    <message numerus="yes">
        <source>New questions tomorrow. %Ln answered all-time.</source>
        <translation>
            <numerusform>De nouvelles questions demain. %Ln réponse en tout.</numerusform>
            <numerusform>De nouvelles questions demain. %Ln réponses en tout.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FooterRow</name>
    <message>
        <source>Start at login</source>
        <translation>Lancer à la connexion</translation>
    </message>
    <message>
        <source>Every question you&apos;ve answered, with your answers</source>
        <translation>Toutes les questions auxquelles vous avez répondu, avec vos réponses</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>← Back</source>
        <translation>← Retour</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Plus</translation>
    </message>
    <message>
        <source>Reminder…</source>
        <translation>Rappel…</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>Rechercher des mises à jour…</translation>
    </message>
    <message>
        <source>Updates come from your package manager</source>
        <translation>Les mises à jour passent par votre gestionnaire de paquets</translation>
    </message>
    <message numerus="yes">
        <source>History (%Ln)</source>
        <translation>
            <numerusform>Historique (%Ln)</numerusform>
            <numerusform>Historique (%Ln)</numerusform>
        </translation>
    </message>
    <message>
        <source>A new version is offered on its download page; nothing installs itself</source>
        <translation>Une nouvelle version est proposée sur sa page de téléchargement ; rien ne s’installe tout seul</translation>
    </message>
</context>
<context>
    <name>GradeNote</name>
    <message>
        <source>Missed: %1</source>
        <translation>Manqué&#x202f;: %1</translation>
    </message>
    <message>
        <source>Remember: %1</source>
        <translation>À retenir&#x202f;: %1</translation>
    </message>
</context>
<context>
    <name>GradeText</name>
    <message>
        <source>Asking %1… %2 s</source>
        <extracomment>The model grading the answer just given, and how long it has been at it.</extracomment>
        <translation>Interrogation de %1… %2 s</translation>
    </message>
    <message>
        <source>No model server is running at %1.</source>
        <translation>Aucun serveur de modèle ne tourne à %1.</translation>
    </message>
    <message>
        <source>The server has no model named “%1”.</source>
        <translation>Le serveur n’a pas de modèle nommé «&#x202f;%1&#x202f;».</translation>
    </message>
    <message>
        <source>The model server answered with error %1.</source>
        <translation>Le serveur de modèle a répondu par l’erreur %1.</translation>
    </message>
    <message>
        <source>The model&apos;s reply couldn&apos;t be read</source>
        <translation>La réponse du modèle est illisible</translation>
    </message>
    <message>
        <source>The model took too long to answer.</source>
        <translation>Le modèle a mis trop de temps à répondre.</translation>
    </message>
    <message>
        <source>The connection to the model server was cut.</source>
        <translation>La connexion au serveur de modèle a été coupée.</translation>
    </message>
    <message>
        <source>A server on another machine needs an https address.</source>
        <translation>Un serveur sur une autre machine demande une adresse https.</translation>
    </message>
    <message>
        <source>Answers go to %1 only once you confirm it in “Verdict from a model…”.</source>
        <translation>Les réponses ne partent vers %1 qu’une fois confirmé dans «&#x202f;Verdict d’un modèle…&#x202f;».</translation>
    </message>
    <message>
        <source>Choose a model in “Verdict from a model…”.</source>
        <translation>Choisissez un modèle dans «&#x202f;Verdict d’un modèle…&#x202f;».</translation>
    </message>
    <message>
        <source>Pondly couldn&apos;t read the server&apos;s key from your desktop&apos;s secret store.</source>
        <translation>Pondly n’a pas pu lire la clé du serveur dans le trousseau de votre bureau.</translation>
    </message>
    <message>
        <source>“%1” isn&apos;t a server address.</source>
        <translation>«&#x202f;%1&#x202f;» n’est pas une adresse de serveur.</translation>
    </message>
</context>
<context>
    <name>GraderDialog</name>
    <message>
        <source>Ask a model for a verdict on each answer</source>
        <translation>Demander à un modèle un verdict sur chaque réponse</translation>
    </message>
    <message>
        <source>Forget the key</source>
        <translation>Oublier la clé</translation>
    </message>
    <message>
        <source>Hand off to the chat too</source>
        <translation>Passer aussi au chat</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Tester</translation>
    </message>
    <message>
        <source>Verdict from a model</source>
        <translation>Verdict d’un modèle</translation>
    </message>
    <message>
        <source>Ollama on this computer</source>
        <translation>Ollama sur cet ordinateur</translation>
    </message>
    <message>
        <source>llama-server on this computer</source>
        <translation>llama-server sur cet ordinateur</translation>
    </message>
    <message>
        <source>Another server</source>
        <translation>Un autre serveur</translation>
    </message>
    <message>
        <source>Kept in your desktop&apos;s secret store</source>
        <translation>Gardée dans le trousseau de votre bureau</translation>
    </message>
    <message>
        <source>A model running on your computer reads the question, its subject and your answer, and suggests a verdict. Nothing else is sent.</source>
        <translation>Un modèle sur votre ordinateur lit la question, son sujet et votre réponse, et propose un verdict. Rien d’autre n’est envoyé.</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Serveur&#x202f;:</translation>
    </message>
    <message>
        <source>Model:</source>
        <translation>Modèle&#x202f;:</translation>
    </message>
    <message>
        <source>API key:</source>
        <translation>Clé d’API&#x202f;:</translation>
    </message>
    <message>
        <source>The key is gone from the secret store.</source>
        <translation>La clé a été retirée du trousseau.</translation>
    </message>
    <message>
        <source>For every answer you give, Pondly will send the question, its subject and your answer to %1. Send your answers there?</source>
        <translation>Pour chaque réponse, Pondly enverra la question, son sujet et votre réponse à %1. Y envoyer vos réponses&#x202f;?</translation>
    </message>
    <message>
        <source>Send answers to %1?</source>
        <translation>Envoyer les réponses à %1&#x202f;?</translation>
    </message>
    <message>
        <source>Looking for models…</source>
        <translation>Recherche des modèles…</translation>
    </message>
    <message>
        <source>The server didn&apos;t list its models in time.</source>
        <translation>Le serveur n’a pas listé ses modèles à temps.</translation>
    </message>
    <message>
        <source>The server has no models yet.</source>
        <translation>Le serveur n’a encore aucun modèle.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln models on the server</source>
        <translation>
            <numerusform>%Ln modèle sur le serveur</numerusform>
            <numerusform>%Ln modèles sur le serveur</numerusform>
        </translation>
    </message>
    <message>
        <source>Asking %1…</source>
        <translation>Interrogation de %1…</translation>
    </message>
    <message>
        <source>%1 answered in %2 s (%3).</source>
        <translation>%1 a répondu en %2 s (%3).</translation>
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
        <translation>Je fais une courte pause au travail et j’ai répondu de mémoire. Réponds en français, en moins de 150 mots, sans préambule&#xa0;:
1. Verdict&#xa0;: une ligne sur ce que j’avais de juste.
2. Ce que j’ai manqué ou mal compris&#xa0;: jusqu’à 3 puces.
3. La réponse&#xa0;: 2 ou 3 phrases simples.
4. À retenir&#xa0;: une ligne frappante.

Puis arrête-toi. Ne me pose aucune question tant que je ne réponds pas. Si les experts ne sont pas d’accord ou si c’est une affaire d’opinion, dis-le.

Sujet&#xa0;: %1

Question&#xa0;: %2

Ma réponse&#xa0;: %3</translation>
    </message>
</context>
<context>
    <name>HistoryDelegate</name>
    <message>
        <source>Show less</source>
        <translation>Afficher moins</translation>
    </message>
    <message>
        <source>Show more</source>
        <translation>Afficher plus</translation>
    </message>
    <message>
        <source>Remember: %1</source>
        <translation>À retenir&#x202f;: %1</translation>
    </message>
</context>
<context>
    <name>HistoryExport</name>
    <message>
        <source>Got it</source>
        <translation>Réussi</translation>
    </message>
    <message>
        <source>Partly</source>
        <translation>En partie</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Raté</translation>
    </message>
    <message>
        <source>none</source>
        <extracomment>A verdict that was never given.</extracomment>
        <translation>aucune</translation>
    </message>
    <message>
        <source>Pondly answers</source>
        <translation>Réponses Pondly</translation>
    </message>
    <message>
        <source>No answers yet.</source>
        <translation>Pas encore de réponse.</translation>
    </message>
    <message>
        <source>Verdict: %1</source>
        <translation>Évaluation&#xa0;: %1</translation>
    </message>
    <message>
        <source>Unknown date</source>
        <translation>Date inconnue</translation>
    </message>
    <message>
        <source>Remember: %1</source>
        <translation>À retenir&#x202f;: %1</translation>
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
        <translation>Notes Anki (*.txt)</translation>
    </message>
    <message>
        <source>Export your answers</source>
        <translation>Exporter vos réponses</translation>
    </message>
    <message>
        <source>Could not write %1. Nothing was saved there.</source>
        <translation>Impossible d’écrire %1. Rien n’y a été enregistré.</translation>
    </message>
</context>
<context>
    <name>HistoryList</name>
    <message>
        <source>Nothing answered yet — your past questions and answers will live here.</source>
        <translation>Aucune réponse pour l’instant – vos questions et réponses viendront se ranger ici.</translation>
    </message>
    <message>
        <source>No answers match</source>
        <translation>Aucune réponse ne correspond</translation>
    </message>
    <message numerus="yes">
        <source>%Ln answers match</source>
        <translation>
            <numerusform>%Ln réponse correspond</numerusform>
            <numerusform>%Ln réponses correspondent</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HistoryModel</name>
    <message>
        <source>%1, %2: %3 — %4</source>
        <translation>%1, %2 : %3 – %4</translation>
    </message>
    <message>
        <source>%1, %2, %3: %4 — %5</source>
        <translation>%1, %2, %3&#x202f;: %4 – %5</translation>
    </message>
</context>
<context>
    <name>HistoryScreen</name>
    <message>
        <source>Sync folder…</source>
        <translation>Dossier de synchronisation…</translation>
    </message>
    <message>
        <source>Stop syncing</source>
        <translation>Arrêter la synchronisation</translation>
    </message>
    <message>
        <source>Keep one history on several computers through a folder that a sync tool keeps alike</source>
        <translation>Garder un seul historique sur plusieurs ordinateurs grâce à un dossier qu’un outil de synchronisation tient à jour</translation>
    </message>
</context>
<context>
    <name>HistorySearchBar</name>
    <message>
        <source>Export…</source>
        <translation>Exporter…</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Search your answers</source>
        <translation>Rechercher dans vos réponses</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Sujet</translation>
    </message>
    <message>
        <source>All subjects</source>
        <translation>Tous les sujets</translation>
    </message>
    <message>
        <source>Verdict</source>
        <translation>Évaluation</translation>
    </message>
    <message>
        <source>Any verdict</source>
        <translation>Toute évaluation</translation>
    </message>
    <message>
        <source>No verdict</source>
        <translation>Sans évaluation</translation>
    </message>
    <message>
        <source>Save your answers as Markdown, CSV or JSON</source>
        <translation>Enregistrer vos réponses en Markdown, CSV ou JSON</translation>
    </message>
    <message>
        <source>Subjects…</source>
        <translation>Sujets…</translation>
    </message>
    <message>
        <source>Choose the subjects of your questions, or add your own</source>
        <translation>Choisissez les sujets de vos questions, ou ajoutez les vôtres</translation>
    </message>
</context>
<context>
    <name>LookBackScreen</name>
    <message>
        <source>YOUR ANSWER</source>
        <translation>VOTRE RÉPONSE</translation>
    </message>
    <message>
        <source>Back to the current question →</source>
        <translation>Retour à la question en cours →</translation>
    </message>
    <message>
        <source>Back to today →</source>
        <translation>Retour à aujourd’hui →</translation>
    </message>
    <message>
        <source>Then, %1</source>
        <translation>À l’époque, %1</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>Maintenant</translation>
    </message>
    <message>
        <source>Discuss again</source>
        <translation>En rediscuter</translation>
    </message>
    <message>
        <source>Opens the chat assistant with this question and your answer again</source>
        <translation>Rouvre l’assistant de chat avec cette question et votre réponse</translation>
    </message>
    <message>
        <source>Copy prompt</source>
        <translation>Copier le prompt</translation>
    </message>
    <message>
        <source>Puts the prompt for the chat on your clipboard</source>
        <translation>Place le prompt pour le chat dans le presse-papiers</translation>
    </message>
    <message>
        <source>← Back to the history</source>
        <translation>← Retour à l’historique</translation>
    </message>
    <message>
        <source>When this question comes back for a revisit, from your answers and verdicts</source>
        <translation>Quand cette question revient pour être revue, d’après vos réponses et vos verdicts</translation>
    </message>
</context>
<context>
    <name>NoticeArea</name>
    <message>
        <source>Saving is taking longer than usual</source>
        <translation>La sauvegarde prend plus de temps que d’habitude</translation>
    </message>
    <message>
        <source>Copy again</source>
        <translation>Copier à nouveau</translation>
    </message>
    <message>
        <source>Couldn&apos;t open your browser. The prompt is on your clipboard: paste it into the chat.</source>
        <translation>Impossible d’ouvrir votre navigateur. Le prompt est dans le presse-papiers&#xa0;: collez-le dans le chat.</translation>
    </message>
    <message>
        <source>Your answer is long, so the prompt is on your clipboard: paste it into the chat.</source>
        <translation>Votre réponse est longue, le prompt est donc dans le presse-papiers&#xa0;: collez-le dans le chat.</translation>
    </message>
    <message>
        <source>Your previous Pondly data could not be read and was kept as %1.</source>
        <translation>Vos données Pondly précédentes étaient illisibles et ont été conservées sous le nom %1.</translation>
    </message>
    <message>
        <source>Try again now</source>
        <translation>Réessayer maintenant</translation>
    </message>
    <message>
        <source>The disk is full.</source>
        <translation>Le disque est plein.</translation>
    </message>
    <message>
        <source>You have used up your share of the disk.</source>
        <translation>Vous avez épuisé votre quota sur le disque.</translation>
    </message>
    <message>
        <source>Pondly isn&apos;t allowed to write to %1.</source>
        <translation>Pondly n’a pas le droit d’écrire dans %1.</translation>
    </message>
    <message>
        <source>%1 is on a disk that can only be read now.</source>
        <translation>%1 se trouve sur un disque qui n’est plus accessible qu’en lecture.</translation>
    </message>
    <message>
        <source>The folder %1 isn&apos;t there any more.</source>
        <translation>Le dossier %1 n’existe plus.</translation>
    </message>
    <message>
        <source>The disk reported an error while writing to %1.</source>
        <translation>Le disque a signalé une erreur lors de l’écriture dans %1.</translation>
    </message>
    <message>
        <source>Pondly can&apos;t save your answers to %1.</source>
        <translation>Pondly ne peut pas enregistrer vos réponses dans %1.</translation>
    </message>
    <message>
        <source>Your answers are kept until Pondly can save them.</source>
        <extracomment>After what a failed save means; the system&apos;s reason follows on the next line.</extracomment>
        <translation>Vos réponses sont conservées jusqu’à ce que Pondly puisse les enregistrer.</translation>
    </message>
    <message>
        <source>Your answers were saved to %1.</source>
        <translation>Vos réponses ont été enregistrées dans %1.</translation>
    </message>
    <message>
        <source>It stays on the clipboard only while Pondly runs.</source>
        <translation>Il ne reste dans le presse-papiers que tant que Pondly est ouvert.</translation>
    </message>
    <message>
        <source>Your half-typed answer can&apos;t be kept on disk, so a quit or a crash would take it.</source>
        <extracomment>The system&apos;s reason follows on the next line.</extracomment>
        <translation>Votre réponse à moitié tapée ne peut pas être gardée sur le disque&#xa0;: après un arrêt ou un plantage, elle serait perdue.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>NoticeRow</name>
    <message>
        <source>Dismiss</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>PondlyApp</name>
    <message>
        <source>Pondly %1 is available</source>
        <translation>Pondly %1 est disponible</translation>
    </message>
    <message>
        <source>Click to open its page.</source>
        <translation>Cliquez pour ouvrir sa page.</translation>
    </message>
    <message numerus="yes">
        <source>Pondly — %n questions are waiting</source>
        <translation>
            <numerusform>Pondly – %n question vous attend</numerusform>
            <numerusform>Pondly – %n questions vous attendent</numerusform>
        </translation>
    </message>
    <message>
        <source>Choose a folder that a sync tool (Syncthing, Nextcloud, Dropbox) keeps alike on your computers</source>
        <translation>Choisissez un dossier qu’un outil de synchronisation (Syncthing, Nextcloud, Dropbox) tient à jour sur vos ordinateurs</translation>
    </message>
    <message>
        <source>Verdict from a model…</source>
        <translation>Verdict d’un modèle…</translation>
    </message>
    <message>
        <source>Sync folder</source>
        <translation>Dossier de synchronisation</translation>
    </message>
</context>
<context>
    <name>PopoverView</name>
    <message>
        <source>Previous question and your answer (%1)</source>
        <translation>Question précédente et votre réponse (%1)</translation>
    </message>
    <message>
        <source>Previous question and your answer</source>
        <translation>Question précédente et votre réponse</translation>
    </message>
    <message>
        <source>Forward (%1)</source>
        <translation>Suivante (%1)</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Suivante</translation>
    </message>
    <message>
        <source>Pondly lives in your tray: click %1 there any time</source>
        <translation>Pondly vit dans la zone de notification&#xa0;: cliquez sur %1 à tout moment</translation>
    </message>
</context>
<context>
    <name>ProgressHeader</name>
    <message>
        <source>No answers yet — your streak and progress will show here.</source>
        <translation>Pas encore de réponse – votre série et vos progrès s’afficheront ici.</translation>
    </message>
    <message>
        <source>No streak right now — answer today to start one</source>
        <translation>Pas de série en cours – répondez aujourd’hui pour en commencer une</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n answers</source>
        <translation>
            <numerusform>%1 : %n réponse</numerusform>
            <numerusform>%1 : %n réponses</numerusform>
        </translation>
    </message>
    <message>
        <source>Got it %1% · Partly %2% · Missed %3%</source>
        <translation>Réussi %1 % · En partie %2 % · Raté %3 %</translation>
    </message>
    <message numerus="yes">
        <source>%Ln days in a row</source>
        <translation>
            <numerusform>%Ln jour d’affilée</numerusform>
            <numerusform>%Ln jours d’affilée</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln answered</source>
        <translation>
            <numerusform>%Ln réponse</numerusform>
            <numerusform>%Ln réponses</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1: %Ln answered</source>
        <translation>
            <numerusform>%1 : %Ln réponse</numerusform>
            <numerusform>%1 : %Ln réponses</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ProgressMarks</name>
    <message numerus="yes">
        <source>%n of 3 answered today</source>
        <translation>
            <numerusform>Aujourd’hui&#xa0;: %n réponse sur 3</numerusform>
            <numerusform>Aujourd’hui&#xa0;: %n réponses sur 3</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>QuestionCard</name>
    <message>
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
</context>
<context>
    <name>QuestionScreen</name>
    <message>
        <source>Answer in your own words…</source>
        <translation>Répondez avec vos propres mots…</translation>
    </message>
    <message>
        <source>Your answer</source>
        <translation>Votre réponse</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Passer</translation>
    </message>
    <message>
        <source>Swap in a different question — doesn&apos;t use up one of today&apos;s three</source>
        <translation>Remplacer par une autre question – ne compte pas parmi les trois du jour</translation>
    </message>
    <message>
        <source>Answer &amp; discuss →</source>
        <translation>Répondre et discuter →</translation>
    </message>
    <message>
        <source>Saves your answer and opens the chat assistant for a quick verdict and the answer (%1)</source>
        <translation>Enregistre votre réponse et ouvre l’assistant de chat pour une évaluation rapide et la bonne réponse (%1)</translation>
    </message>
    <message>
        <source>Revisit · first answered %1</source>
        <translation>À revoir · première réponse le %1</translation>
    </message>
</context>
<context>
    <name>QuitPrompt</name>
    <message>
        <source>Some answers are not saved yet</source>
        <translation>Certaines réponses ne sont pas encore enregistrées</translation>
    </message>
    <message>
        <source>Quit anyway</source>
        <translation>Quitter quand même</translation>
    </message>
    <message>
        <source>Keep Pondly running</source>
        <translation>Laisser Pondly ouvert</translation>
    </message>
    <message numerus="yes">
        <source>%n answers will be lost if you quit now.</source>
        <translation>
            <numerusform>%n réponse sera perdue si vous quittez maintenant.</numerusform>
            <numerusform>%n réponses seront perdues si vous quittez maintenant.</numerusform>
        </translation>
    </message>
    <message>
        <source>What is not saved will be lost if you quit now.</source>
        <translation>Ce qui n’est pas enregistré sera perdu si vous quittez maintenant.</translation>
    </message>
    <message>
        <source>Save them to a file…</source>
        <translation>Les enregistrer dans un fichier…</translation>
    </message>
    <message>
        <source>Save the answers that are not saved</source>
        <translation>Enregistrer les réponses non enregistrées</translation>
    </message>
</context>
<context>
    <name>ReminderRow</name>
    <message>
        <source>One notification a day at this time while questions are still open</source>
        <translation>Une notification par jour à cette heure tant que des questions restent ouvertes</translation>
    </message>
    <message>
        <source>Reminder time</source>
        <translation>Heure du rappel</translation>
    </message>
    <message>
        <source>Remind me at</source>
        <comment>followed by the time field</comment>
        <translation>Me rappeler à</translation>
    </message>
</context>
<context>
    <name>SessionEnd</name>
    <message>
        <source>ended by %1 before everything was saved: %2</source>
        <translation>arrêté par %1 avant que tout soit enregistré&#xa0;: %2</translation>
    </message>
    <message>
        <source>the loss of the display</source>
        <translation>la perte de l’affichage</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>Pondly cannot use its private folder %1.</source>
        <translation>Pondly ne peut pas utiliser son dossier privé %1.</translation>
    </message>
    <message>
        <source>Pondly cannot lock %1.</source>
        <translation>Pondly ne peut pas verrouiller %1.</translation>
    </message>
    <message>
        <source>Pondly is already running but did not answer.</source>
        <translation>Pondly est déjà lancé mais ne répond pas.</translation>
    </message>
    <message>
        <source>Another Pondly holds the folder %1.</source>
        <translation>Un autre Pondly occupe déjà le dossier %1.</translation>
    </message>
    <message>
        <source>Pondly cannot lock its data folder, so it does not start: %1</source>
        <translation>Pondly ne peut pas verrouiller son dossier de données et ne démarre donc pas&#xa0;: %1</translation>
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
        <translation>Histoire</translation>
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
        <translation>Finance</translation>
    </message>
    <message>
        <source>Economics</source>
        <comment>the subject</comment>
        <translation>Économie</translation>
    </message>
    <message>
        <source>Markets</source>
        <comment>the subject</comment>
        <translation>Marchés</translation>
    </message>
    <message>
        <source>Physics</source>
        <comment>the subject</comment>
        <translation>Physique</translation>
    </message>
    <message>
        <source>Psychology</source>
        <comment>the subject</comment>
        <translation>Psychologie</translation>
    </message>
    <message>
        <source>Geography</source>
        <comment>the subject</comment>
        <translation>Géographie</translation>
    </message>
</context>
<context>
    <name>SubjectsDialog</name>
    <message>
        <source>Add questions…</source>
        <translation>Ajouter des questions…</translation>
    </message>
    <message>
        <source>Subjects</source>
        <translation>Sujets</translation>
    </message>
    <message>
        <source>Add your own questions</source>
        <translation>Ajouter vos propres questions</translation>
    </message>
    <message>
        <source>Questions (*.json *.txt);;All files (*)</source>
        <translation>Questions (*.json *.txt);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>The day&apos;s questions come from the subjects you tick. A change applies from the next question picked.</source>
        <translation>Les questions du jour viennent des sujets que vous cochez. Un changement vaut à partir de la prochaine question choisie.</translation>
    </message>
    <message>
        <source>At least one subject stays on, so there is always something to ask.</source>
        <translation>Au moins un sujet reste actif, pour qu’il y ait toujours une question à poser.</translation>
    </message>
    <message>
        <source>%1 (your questions)</source>
        <translation>%1 (vos questions)</translation>
    </message>
    <message>
        <source>%1: a subject&apos;s file name takes letters, digits, - and _ only, and no shipped subject&apos;s name</source>
        <translation>%1 : le nom de fichier d’un sujet ne prend que des lettres, des chiffres, - et _, et pas le nom d’un sujet fourni</translation>
    </message>
    <message>
        <source>%1: not a JSON array of strings</source>
        <translation>%1 : pas un tableau JSON de chaînes</translation>
    </message>
    <message>
        <source>Passed over in %1:
%2</source>
        <translation>Ignorés dans %1 :
%2</translation>
    </message>
    <message>
        <source>Added “%1” with your questions. It is on from the next question picked.</source>
        <translation>« %1 » ajouté avec vos questions. Il compte à partir de la prochaine question choisie.</translation>
    </message>
    <message>
        <source>Nothing was added from %1: %2</source>
        <translation>Rien n’a été ajouté depuis %1 : %2</translation>
    </message>
    <message>
        <source>it could not be read (%1).</source>
        <translation>il n’a pas pu être lu (%1).</translation>
    </message>
    <message>
        <source>it is too big for a list of questions.</source>
        <translation>il est trop gros pour une liste de questions.</translation>
    </message>
    <message>
        <source>line %1 is not UTF-8 text.</source>
        <translation>la ligne %1 n’est pas du texte UTF-8.</translation>
    </message>
    <message>
        <source>line %1: it starts like JSON but is not a valid JSON array.</source>
        <translation>ligne %1 : il commence comme du JSON mais n’est pas un tableau JSON valide.</translation>
    </message>
    <message>
        <source>line %1: the question is longer than %2 characters.</source>
        <translation>ligne %1 : la question dépasse %2 caractères.</translation>
    </message>
    <message>
        <source>line %1 repeats the question on line %2.</source>
        <translation>la ligne %1 répète la question de la ligne %2.</translation>
    </message>
    <message>
        <source>it holds no questions.</source>
        <translation>il ne contient aucune question.</translation>
    </message>
    <message>
        <source>a subject&apos;s name is its file&apos;s name, which may hold letters, digits, - and _ only and must not be a shipped subject&apos;s: rename the file.</source>
        <translation>le nom d’un sujet est celui de son fichier, qui ne peut contenir que des lettres, des chiffres, - et _ et ne doit pas être celui d’un sujet fourni : renommez le fichier.</translation>
    </message>
    <message>
        <source>the questions could not be saved (%1).</source>
        <translation>les questions n’ont pas pu être enregistrées (%1).</translation>
    </message>
    <message>
        <source>Your own questions come from a file you add: plain text with one question on each line and no blank lines between them, or a JSON array of strings such as [&quot;What is a cell?&quot;, &quot;Why do leaves fall?&quot;]. The file&apos;s name is the subject&apos;s: word-roots.txt adds “word roots”.</source>
        <translation>Vos propres questions viennent d’un fichier que vous ajoutez : du texte brut avec une question par ligne, sans ligne vide entre elles, ou un tableau JSON de chaînes comme [&quot;Qu’est-ce qu’une cellule ?&quot;, &quot;Pourquoi les feuilles tombent-elles ?&quot;]. Le nom du fichier est celui du sujet : word-roots.txt ajoute « word roots ».</translation>
    </message>
    <message>
        <source>Remove…</source>
        <translation>Supprimer…</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>Supprimer %1</translation>
    </message>
    <message>
        <source>%1: another subject has this name in other capitals</source>
        <translation>%1 : un autre sujet porte ce nom avec d’autres majuscules</translation>
    </message>
    <message>
        <source>%1: too big for a list of questions</source>
        <translation>%1 : trop gros pour une liste de questions</translation>
    </message>
    <message numerus="yes">
        <source>Replace the %n questions of %1?</source>
        <translation>
            <numerusform>Remplacer la %n question de %1 ?</numerusform>
            <numerusform>Remplacer les %n questions de %1 ?</numerusform>
        </translation>
    </message>
    <message>
        <source>The questions of %1 take their place. Your answers stay in the history.</source>
        <translation>Les questions de %1 prennent leur place. Vos réponses restent dans l’historique.</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Remove “%1”?</source>
        <translation>Supprimer « %1 » ?</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Removed “%1”. Your answers to its questions stay in the history.</source>
        <translation>« %1 » supprimé. Vos réponses à ses questions restent dans l’historique.</translation>
    </message>
    <message>
        <source>“%1” could not be removed: %2</source>
        <translation>« %1 » n’a pas pu être supprimé : %2</translation>
    </message>
    <message>
        <source>item %1 (line %2): every item of the array must be a question in quotes.</source>
        <translation>élément %1 (ligne %2) : chaque élément du tableau doit être une question entre guillemets.</translation>
    </message>
    <message>
        <source>item %1 (line %2) is empty: every item must be a question.</source>
        <translation>l’élément %1 (ligne %2) est vide : chaque élément doit être une question.</translation>
    </message>
    <message>
        <source>line %1 is blank: every line must be a question.</source>
        <translation>la ligne %1 est vide : chaque ligne doit être une question.</translation>
    </message>
    <message>
        <source>item %1 (line %2): the question is longer than %3 characters.</source>
        <translation>élément %1 (ligne %2) : la question dépasse %3 caractères.</translation>
    </message>
    <message>
        <source>item %1 (line %2) repeats item %3 (line %4).</source>
        <translation>l’élément %1 (ligne %2) répète l’élément %3 (ligne %4).</translation>
    </message>
    <message>
        <source>it is an export of answers (%1), not a file of questions.</source>
        <translation>c’est un export de réponses (%1), pas un fichier de questions.</translation>
    </message>
    <message>
        <source>Its file is deleted from %1. Your answers to its questions stay in the history.</source>
        <translation>Son fichier est supprimé de %1. Vos réponses à ses questions restent dans l’historique.</translation>
    </message>
    <message>
        <source>item %1 (line %2): the question holds an escape such as \ud800 that is only half of a character.</source>
        <translation>élément %1 (ligne %2) : la question contient un échappement comme \ud800 qui n’est que la moitié d’un caractère.</translation>
    </message>
    <message>
        <source>line %1 has columns separated by tabs, like an export of answers: a file of questions has one question on each line and nothing else.</source>
        <translation>la ligne %1 a des colonnes séparées par des tabulations, comme un export de réponses : un fichier de questions a une question par ligne et rien d’autre.</translation>
    </message>
    <message>
        <source>there is a subject %1 already, its name in other capitals: rename the file to %1 to replace it, or give it a name of its own.</source>
        <translation>il existe déjà un sujet %1, ce nom avec d’autres majuscules : renommez le fichier en %1 pour le remplacer, ou donnez-lui un nom à lui.</translation>
    </message>
</context>
<context>
    <name>SyncStatus</name>
    <message>
        <source>The sync folder is missing</source>
        <translation>Le dossier de synchronisation est introuvable</translation>
    </message>
    <message>
        <source>A file in the sync folder can&apos;t be read: %1</source>
        <translation>Un fichier du dossier de synchronisation est illisible : %1</translation>
    </message>
    <message>
        <source>This computer&apos;s file can&apos;t be written to the sync folder: %1</source>
        <translation>Le fichier de cet ordinateur ne peut pas être écrit dans le dossier de synchronisation : %1</translation>
    </message>
    <message>
        <source>Another computer used this computer&apos;s sync id; this one has a new one now</source>
        <translation>Un autre ordinateur utilisait l’identifiant de synchronisation de celui-ci ; celui-ci en a maintenant un nouveau</translation>
    </message>
    <message>
        <source>Syncing; no other device yet</source>
        <translation>Synchronisation active ; aucun autre appareil pour l’instant</translation>
    </message>
    <message>
        <source>%1 · today %2</source>
        <translation>%1 · aujourd’hui %2</translation>
    </message>
    <message numerus="yes">
        <source>Syncing; %n other machine not seen since %1</source>
        <translation>
            <numerusform>Synchronisation active ; %n autre machine absente depuis le %1</numerusform>
            <numerusform>Synchronisation active ; %n autres machines absentes depuis le %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Syncing; %n other machines not seen since %1</source>
        <translation>
            <numerusform>Synchronisation active ; %n autre machine absente depuis le %1</numerusform>
            <numerusform>Synchronisation active ; %n autres machines absentes depuis le %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Synced with %1</source>
        <translation>Synchronisé avec %1</translation>
    </message>
    <message numerus="yes">
        <source>and %n machine not seen since %1</source>
        <translation>
            <numerusform>et %n machine absente depuis le %1</numerusform>
            <numerusform>et %n machines absentes depuis le %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %n machines not seen since %1</source>
        <translation>
            <numerusform>et %n machine absente depuis le %1</numerusform>
            <numerusform>et %n machines absentes depuis le %1</numerusform>
        </translation>
    </message>
    <message>
        <source>That is Pondly&apos;s own data folder; pick a folder of its own for syncing</source>
        <translation>C’est le dossier de données de Pondly ; choisissez un dossier à part pour la synchronisation</translation>
    </message>
    <message>
        <source>That folder lies inside Pondly&apos;s data folder; pick one outside it</source>
        <translation>Ce dossier se trouve dans le dossier de données de Pondly ; choisissez-en un en dehors</translation>
    </message>
    <message>
        <source>That folder holds Pondly&apos;s data folder, which must not be synced; pick one beside it</source>
        <translation>Ce dossier contient le dossier de données de Pondly, qui ne doit pas être synchronisé ; choisissez-en un à côté</translation>
    </message>
    <message>
        <source>The sync folder must be given as a full path</source>
        <translation>Le dossier de synchronisation doit être donné par un chemin complet</translation>
    </message>
    <message>
        <source>The sync folder in settings.ini is not used: %1</source>
        <translation>Le dossier de synchronisation de settings.ini n’est pas utilisé : %1</translation>
    </message>
</context>
<context>
    <name>TrayItem</name>
    <message>
        <source>Open Pondly</source>
        <translation>Ouvrir Pondly</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Lancer à la connexion</translation>
    </message>
    <message>
        <source>Check for updates…</source>
        <translation>Rechercher des mises à jour…</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Remind me at…</source>
        <translation>Me rappeler à…</translation>
    </message>
    <message>
        <source>Sync folder…</source>
        <translation>Dossier de synchronisation…</translation>
    </message>
    <message>
        <source>Stop syncing</source>
        <translation>Arrêter la synchronisation</translation>
    </message>
    <message>
        <source>History</source>
        <comment>the list of your answers</comment>
        <translation>Historique</translation>
    </message>
    <message>
        <source>Subjects…</source>
        <translation>Sujets…</translation>
    </message>
    <message>
        <source>Verdict from a model…</source>
        <translation>Verdict d’un modèle…</translation>
    </message>
    <message>
        <source>Remind me at %1…</source>
        <extracomment>The tray menu&apos;s item while a daily reminder is set: &quot;Remind me at 18:30…&quot;.</extracomment>
        <translation>Me rappeler à %1…</translation>
    </message>
</context>
<context>
    <name>TrayTooltip</name>
    <message>
        <source>Saving is taking longer than usual</source>
        <translation>La sauvegarde prend plus de temps que d’habitude</translation>
    </message>
    <message>
        <source>Pondly — no questions found</source>
        <translation>Pondly – aucune question trouvée</translation>
    </message>
    <message numerus="yes">
        <source>Pondly — %n question left today</source>
        <translation>
            <numerusform>Pondly – encore %n question aujourd’hui</numerusform>
            <numerusform>Pondly – encore %n questions aujourd’hui</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Pondly — %n questions left today</source>
        <translation>
            <numerusform>Pondly – encore %n question aujourd’hui</numerusform>
            <numerusform>Pondly – encore %n questions aujourd’hui</numerusform>
        </translation>
    </message>
    <message>
        <source>Pondly — done for today</source>
        <translation>Pondly – terminé pour aujourd’hui</translation>
    </message>
    <message>
        <source>Your answers can&apos;t be saved right now</source>
        <translation>Vos réponses ne peuvent pas être enregistrées pour le moment</translation>
    </message>
</context>
<context>
    <name>UpdateController</name>
    <message>
        <source>The update server did not answer in time.</source>
        <translation>Le serveur de mises à jour n’a pas répondu à temps.</translation>
    </message>
    <message>
        <source>The update address is not a secure (https) address.</source>
        <translation>L’adresse de mise à jour n’est pas une adresse sécurisée (https).</translation>
    </message>
    <message>
        <source>The update server sent Pondly to an address that is not secure.</source>
        <translation>Le serveur de mises à jour a redirigé Pondly vers une adresse non sécurisée.</translation>
    </message>
    <message>
        <source>The update information is larger than expected.</source>
        <translation>Les informations de mise à jour sont plus volumineuses que prévu.</translation>
    </message>
    <message>
        <source>The update server answered with error %1.</source>
        <translation>Le serveur de mises à jour a répondu par l’erreur %1.</translation>
    </message>
    <message>
        <source>The update server could not be reached: %1</source>
        <translation>Impossible de joindre le serveur de mises à jour&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Pondly Updates</source>
        <translation>Mises à jour de Pondly</translation>
    </message>
    <message>
        <source>Open Download Page</source>
        <translation>Ouvrir la page de téléchargement</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Recherche de mises à jour…</translation>
    </message>
    <message>
        <source>Pondly %1 is available</source>
        <translation>Pondly %1 est disponible</translation>
    </message>
    <message>
        <source>You have version %1.</source>
        <translation>Vous avez la version %1.</translation>
    </message>
    <message>
        <source>You&apos;re up to date</source>
        <translation>Pondly est à jour</translation>
    </message>
    <message>
        <source>Pondly %1 is the newest version.</source>
        <translation>Pondly %1 est la version la plus récente.</translation>
    </message>
    <message>
        <source>Couldn&apos;t check for updates</source>
        <translation>Impossible de rechercher des mises à jour</translation>
    </message>
    <message>
        <source>Updates come from your package manager</source>
        <translation>Les mises à jour passent par votre gestionnaire de paquets</translation>
    </message>
    <message>
        <source>Pondly %1 is updated with the rest of your system, for example with apt or your software centre.</source>
        <translation>Pondly %1 est mis à jour avec le reste de votre système, par exemple avec apt ou votre logithèque.</translation>
    </message>
</context>
<context>
    <name>UpdateFeed</name>
    <message>
        <source>The update information is larger than expected.</source>
        <translation>Les informations de mise à jour sont plus volumineuses que prévu.</translation>
    </message>
    <message>
        <source>The update information could not be read.</source>
        <translation>Impossible de lire les informations de mise à jour.</translation>
    </message>
    <message>
        <source>The update information has no valid version number.</source>
        <translation>Les informations de mise à jour ne contiennent pas de numéro de version valide.</translation>
    </message>
    <message>
        <source>The update information has no secure (https) address.</source>
        <translation>Les informations de mise à jour ne contiennent pas d’adresse sécurisée (https).</translation>
    </message>
</context>
<context>
    <name>VerdictChoice</name>
    <message>
        <source>Got it</source>
        <translation>Réussi</translation>
    </message>
    <message>
        <source>Partly</source>
        <translation>En partie</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Raté</translation>
    </message>
    <message>
        <source>Suggested by the model: click to confirm</source>
        <translation>Proposé par le modèle&#x202f;: cliquez pour confirmer</translation>
    </message>
    <message>
        <source>Suggested by %1: click to confirm</source>
        <translation>Proposé par %1&#x202f;: cliquez pour confirmer</translation>
    </message>
</context>
<context>
    <name>VerdictPromptRow</name>
    <message>
        <source>How did it go?</source>
        <translation>Comment ça s’est passé&#x202f;?</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Pas maintenant</translation>
    </message>
    <message>
        <source>How did it go with “%1”?</source>
        <translation>Comment ça s’est passé pour «&#x202f;%1&#x202f;»&#x202f;?</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>the data folder&apos;s path is not valid UTF-8, so Pondly cannot save there: %1</source>
        <translation>le chemin du dossier de données n&apos;est pas en UTF-8 valide, Pondly ne peut donc pas y enregistrer : %1</translation>
    </message>
    <message>
        <source>Pondly asks you three short questions a day from the tray.
Drive a running Pondly from scripts with pondlyctl.</source>
        <translation>Pondly vous pose trois petites questions par jour, depuis la zone de notification.
Avec pondlyctl, pilotez un Pondly déjà lancé depuis vos scripts.</translation>
    </message>
    <message>
        <source>no display to show Pondly on; to run it headless, start it as QT_QPA_PLATFORM=offscreen pondly</source>
        <translation>aucun écran où afficher Pondly&#x202f;; pour le lancer sans écran&#xa0;: QT_QPA_PLATFORM=offscreen pondly</translation>
    </message>
    <message>
        <source>%1: the write did not end in time</source>
        <translation>%1&#xa0;: l’écriture ne s’est pas terminée à temps</translation>
    </message>
    <message>
        <source>the half-typed answer: %1</source>
        <translation>la réponse à moitié tapée&#xa0;: %1</translation>
    </message>
    <message>
        <source>the half-typed answer: %1: the write did not end in time</source>
        <translation>la réponse à moitié tapée&#xa0;: %1&#xa0;: l’écriture ne s’est pas terminée à temps</translation>
    </message>
</context>
<context>
    <name>pondlyctl</name>
    <message>
        <source>Read the reply from &lt;path&gt; (default %1).</source>
        <translation>Lit la réponse dans &lt;chemin&gt; (par défaut %1).</translation>
    </message>
    <message>
        <source>path</source>
        <translation>chemin</translation>
    </message>
    <message>
        <source>command [argument]</source>
        <translation>commande [argument]</translation>
    </message>
    <message>
        <source>%1 (see --help)</source>
        <translation>%1 (voir --help)</translation>
    </message>
    <message>
        <source>no command given (see --help)</source>
        <translation>aucune commande indiquée (voir --help)</translation>
    </message>
    <message>
        <source>%1 takes exactly one argument; quote it</source>
        <translation>%1 attend exactement un argument&#x202f;; mettez-le entre guillemets</translation>
    </message>
    <message>
        <source>%1 takes no argument</source>
        <translation>%1 n’attend aucun argument</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot; (see --help)</source>
        <translation>commande inconnue «&#xa0;%1&#xa0;» (voir --help)</translation>
    </message>
    <message>
        <source>no session bus to reach Pondly on</source>
        <translation>aucun bus de session pour joindre Pondly</translation>
    </message>
    <message>
        <source>could not send the command on the session bus</source>
        <translation>impossible d’envoyer la commande sur le bus de session</translation>
    </message>
    <message>
        <source>no answer from Pondly within 3 seconds; is it running?</source>
        <translation>aucune réponse de Pondly en 3 secondes&#x202f;; est-il lancé&#x202f;?</translation>
    </message>
    <message>
        <source>command</source>
        <translation>commande</translation>
    </message>
    <message>
        <source>export: %1 (see --help)</source>
        <translation>export&#xa0;: %1 (voir --help)</translation>
    </message>
    <message>
        <source>export takes no argument but --format and --output (see --help)</source>
        <translation>export ne prend aucun argument hormis --format et --output (voir --help)</translation>
    </message>
    <message>
        <source>unknown export format &quot;%1&quot;; use markdown, csv, json or anki</source>
        <translation>format d’export inconnu «&#xa0;%1&#xa0;»&#xa0;; utilisez markdown, csv, json ou anki</translation>
    </message>
    <message>
        <source>--output needs a file name</source>
        <translation>--output demande un nom de fichier</translation>
    </message>
    <message>
        <source>no data folder to find the history in (is HOME set?)</source>
        <translation>aucun dossier de données où trouver l’historique (HOME est-il défini&#xa0;?)</translation>
    </message>
    <message>
        <source>no Pondly history at %1</source>
        <translation>aucun historique Pondly dans %1</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>impossible de lire %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>cannot read %1: not a Pondly state file</source>
        <translation>impossible de lire %1&#xa0;: ce n’est pas un fichier d’état de Pondly</translation>
    </message>
    <message>
        <source>cannot write the history to standard output</source>
        <translation>impossible d’écrire l’historique sur la sortie standard</translation>
    </message>
    <message>
        <source>%1 is Pondly&apos;s state file; export to another file</source>
        <translation>%1 est le fichier d’état de Pondly&#xa0;; exportez vers un autre fichier</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>impossible d’écrire %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>c’est un dossier</translation>
    </message>
    <message>
        <source>cannot read the answer from standard input</source>
        <translation>impossible de lire la réponse sur l’entrée standard</translation>
    </message>
    <message>
        <source>the answer is %1 characters long; Pondly takes at most %2</source>
        <translation>la réponse fait %1 caractères&#xa0;; Pondly en accepte au plus %2</translation>
    </message>
    <message>
        <source>recorded, but Pondly did not say whether it is saved</source>
        <translation>enregistrée, mais Pondly n’a pas dit si elle est sauvegardée</translation>
    </message>
    <message>
        <source>recorded, but not saved yet: %1</source>
        <translation>enregistrée, mais pas encore sauvegardée&#xa0;: %1</translation>
    </message>
    <message>
        <source>saving is taking longer than usual</source>
        <translation>la sauvegarde prend plus de temps que d’habitude</translation>
    </message>
    <message>
        <source>the answer holds a NUL character, which Pondly cannot take</source>
        <translation>la réponse contient un caractère NUL, que Pondly ne peut pas prendre</translation>
    </message>
    <message>
        <source>nothing to answer</source>
        <translation>rien à répondre</translation>
    </message>
    <message>
        <source>the app quit; the answer is on disk</source>
        <translation>l’app s’est arrêtée&#xa0;; la réponse est sur le disque</translation>
    </message>
    <message>
        <source>state, answer TEXT, status, skip, grade, send RAW or export.</source>
        <translation>state, answer TEXTE, status, skip, grade, send BRUT ou export.</translation>
    </message>
    <message>
        <source>no grade yet: the model is still grading the last answer</source>
        <translation>pas encore de verdict&#x202f;: le modèle juge encore la dernière réponse</translation>
    </message>
    <message>
        <source>no grade: grading failed: %1</source>
        <translation>pas de verdict&#x202f;: le jugement a échoué&#x202f;: %1</translation>
    </message>
    <message>
        <source>no grade yet for the last answer</source>
        <translation>pas encore de verdict pour la dernière réponse</translation>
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
        <translation>Pilote un Pondly lancé via son interface d’automatisation (bus de session) et
exporte l’historique des réponses.

Commandes&#xa0;:
  state         Affiche l’état de l’app (titre du menu, question en cours,
                compteurs).
  answer TEXTE  Répond à la question en cours par TEXTE et affiche le titre du
                menu et l’adresse que la réponse ouvrirait («&#xa0;nil&#xa0;» si rien
                n’a été enregistré). Aucun navigateur ne s’ouvre. Attend jusqu’à
                5 secondes que la réponse soit sur le disque. TEXTE «&#xa0;-&#xa0;» lit
                la réponse sur l’entrée standard (pour les réponses plus longues
                qu’un argument ne peut l’être).
  status        Indique si chaque réponse est sur le disque&#xa0;: saveStatus
                «&#xa0;saved&#xa0;», «&#xa0;saving&#xa0;» ou «&#xa0;failing&#xa0;», et saveError, la
                raison d’un échec.
  skip          Remplace la question en cours par une autre. N’affiche rien&#xa0;;
                l’app ne répond pas, donc un succès signifie seulement que la
                demande est partie.
  grade         Affiche en JSON le verdict du modèle sur la dernière réponse&#xa0;;
                sort avec 1 en disant pourquoi s’il n’y en a pas (pas encore,
                en cours, échec).
  send BRUT     Envoie BRUT tel quel comme commande. Affiche un instantané s’il
                en paraît un dans la seconde&#xa0;; réussit dès l’envoi dans tous
                les cas.
  export [--format markdown|csv|json|anki] [--output FICHIER]
                Affiche toutes les réponses, ou les écrit dans FICHIER (un
                fichier ordinaire est remplacé en entier, une fois complet&#xa0;; un
                périphérique, une FIFO ou un tube est écrit tel quel). Lit le
                fichier d’état Oxlet/state.json sous $XDG_DATA_HOME (par défaut
                ~/.local/share), qui n’est jamais modifié&#xa0;; Pondly n’a pas
                besoin de tourner. Markdown par défaut&#xa0;: une section par jour,
                la plus récente d’abord. CSV et JSON&#xa0;: un enregistrement par
                réponse, le plus ancien d’abord, dates en ISO 8601 avec le
                décalage local. Anki&#xa0;: des notes pour l’import de texte d’Anki,
                question, réponse et étiquettes (sujet, évaluation) séparées
                par des tabulations.

Code de sortie&#xa0;: 0 en cas de succès&#xa0;; 1 s’il n’y a pas de bus de session, si
aucune app n’a répondu à state, status ou answer en 3 secondes, ou si export n’a
pu lire le fichier d’état ou écrire FICHIER&#xa0;; 2 en cas d’erreur d’utilisation
ou d’une réponse vide ou contenant un caractère NUL&#xa0;; 3 si la réponse est
enregistrée mais pas encore sur le disque (la raison sur la sortie d’erreur&#xa0;;
Pondly la garde et réessaie).
Les options précèdent la commande (celles d’export la suivent)&#xa0;; tout ce qui
suit la commande est pris tel quel.</translation>
    </message>
</context>
</TS>
