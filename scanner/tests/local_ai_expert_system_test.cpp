#include "scanner/local_ai_expert_system.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <string_view>

#include "scanner/finding_names.h"

namespace tavrion::scanner {
namespace {

// The texts below spell every emoji by its code points.
const std::string kHeading = "\U0001F916 **[Tavrion AI - Verdetto Critico su shop.example]**";
const std::string kSeparator = "==================================================";
const std::string kFactorHeader = "\n**Fattori Determinanti dell'IA:**";
const std::string kIsolate = "Conclusione SOC Direzionale: ISOLARE";
const std::string kMonitor = "Conclusione SOC Direzionale: MONITORARE";
const std::string kGeneralAlarm =
    "\U0001F525 **ALLARME GENERALE**: Questo dominio/URL è stato storicizzato e confermato come "
    "minaccioso da SOC o Antivirus attivi a livello globale (URLHaus / OTI).";
const std::string kGeneralAdvice =
    "Consiglio dell'IA: Troncare immediatamente le connessioni verso l'host ed inserirlo nella "
    "Blacklist del perimetro firewall.\n";
const std::string kPiracyAlarm =
    "\U0001F3F4\u200D\u2620\uFE0F **ALLARME PIRATERIA / TORRENT**: Il DNS del domino è mappato "
    "nelle blocklist globali dedicate ai Network Torrent e siti di streaming illegali. Per Policy "
    "Aziendale Zero-Tolerance il sito è INAFFIDABILE. Rischio di multa per violazione Copyright "
    "o scaricamento di Ransomware travestiti da Crack.\n";

std::string ambiguity(std::string_view score) {
    return "Lo score vettoriale (" + std::string(score) +
           "/100) segnala un'area di ambiguità (Rischi Tecnici Sospetti). Richiesta attenzione del "
           "reparto IT.";
}

std::string critical(std::string_view score) {
    return "Lo score vettoriale è sceso in zona critica (" + std::string(score) +
           "/100). L'infrastruttura palesa tecniche di evasione o costrutti tipici del "
           "malware/phishing.";
}

std::string lines(std::initializer_list<std::string> parts) {
    std::string text;
    for (const std::string& part : parts) {
        if (&part != parts.begin()) {
            text += '\n';
        }
        text += part;
    }
    return text;
}

std::string report(Points score, Findings findings = {}, bool osint = false, bool piracy = false) {
    return LocalAIExpertSystem(score, std::move(findings), "shop.example", osint, piracy)
        .generate_report();
}

TEST(LocalAIExpertSystem, WritesTheWholeReportForEachScoreBandAndFlag) {
    struct Case {
        const char* why;
        Points score;
        bool osint;
        bool piracy;
        std::string expected;
    };
    const Case cases[] = {
        {"a clean scan gets the short form and nothing after it", 100, false, false,
         lines({kHeading, kSeparator,
                "L'Intelligenza Artificiale ha determinato che l'infrastruttura di questo dominio "
                "risulta pulita. Non sussistono parametri negativi riguardo protocolli "
                "crittografici, layout di rete o file binari.",
                "Il punteggio perfetto riflette un'analisi statica/dinamica pulita. Tuttavia, "
                "procedi sempre con cautela qualora il sito richieda fatturazione."})},
        {"100 with a flag takes the full form and isolates", 100, true, false,
         lines({kHeading, kSeparator, kGeneralAlarm, kGeneralAdvice, kFactorHeader, kSeparator,
                kIsolate})},
        {"99 without known findings", 99, false, false,
         lines({kHeading, kSeparator, kFactorHeader, kSeparator, kMonitor})},
        {"80 has no band line", 80, false, false,
         lines({kHeading, kSeparator, kFactorHeader, kSeparator, kMonitor})},
        {"79 is ambiguous", 79, false, false,
         lines({kHeading, kSeparator, ambiguity("79"), kFactorHeader, kSeparator, kMonitor})},
        {"50 is still ambiguous", 50, false, false,
         lines({kHeading, kSeparator, ambiguity("50"), kFactorHeader, kSeparator, kMonitor})},
        {"49 is critical", 49, false, false,
         lines({kHeading, kSeparator, critical("49"), kFactorHeader, kSeparator, kMonitor})},
        {"41 is critical but only monitored", 41, false, false,
         lines({kHeading, kSeparator, critical("41"), kFactorHeader, kSeparator, kMonitor})},
        {"40 isolates", 40, false, false,
         lines({kHeading, kSeparator, critical("40"), kFactorHeader, kSeparator, kIsolate})},
        {"a fractional score is written as the score label shows it", 62.5, false, false,
         lines({kHeading, kSeparator, ambiguity("62.5"), kFactorHeader, kSeparator, kMonitor})},
        {"both alarms, the general one first", 0, true, true,
         lines({kHeading, kSeparator, kGeneralAlarm, kGeneralAdvice, kPiracyAlarm, critical("0"),
                kFactorHeader, kSeparator, kIsolate})},
        {"the piracy alarm alone isolates a high score", 85, false, true,
         lines({kHeading, kSeparator, kPiracyAlarm, kFactorHeader, kSeparator, kIsolate})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(report(c.score, {}, c.osint, c.piracy), c.expected);
    }
}

// Every rule, fed in reverse table order, comes out once in table order.
TEST(LocalAIExpertSystem, ListsEachKnownFactorOnceInRuleOrder) {
    const Findings findings = {
        {"Cross-Origin Redirect Anomalo", "-45"}, {"Porte Amministrative Esposte", "-80"},
        {"SSL Usa-e-Getta (Neonato)", "-60"},     {"Parole Chiave Pirateria Torrent", "-MAX"},
        {"Server Banner Vulnerabile", "-15"},     {"Evasione Analisi (No-Click)", "-10"},
        {"Moduli Browser Sospetti", "-50"},       {"No Security Headers", "-10"},
        {"JS Offuscato (Exploit)", "-40"},        {"IFrame/Behavioral Nascosto", "-30"},
        {"Pagamenti Solo Crypto", "-25"},         {"Pattern Phishing/Scam", "-35"},
        {"Non-Compliance Legale", "-10"},         {"Correlazione Zero-Trust", "-MAX"},
        {"Archivio Cifrato / Payload", "-30"},    {"Sospetto Malware File", "-60"},
        {"Typosquatting Sospetto", "-40"},        {"Typosquatting Sospetto", "-40"},
        {"Typosquatting Sospetto", "-40"},        {"TLD Rischioso", "-25"},
        {"Sospetto DGA (Entropia)", "-35"},       {"Protocollo non sicuro (HTTP)", "-40"},
        {"OSINT Threat Intel", "-MAX"},           {"Shortener URL", "-15"},
    };
    const std::string expected = lines({
        kHeading,
        kSeparator,
        critical("0"),
        kFactorHeader,
        "- \u26D4 Assenza TLS: I pacchetti viaggiano in chiaro. Facile bersaglio di MITM e "
        "Sniffing.",
        "- \u26D4 Anomalia Lessicale (DGA): L'algoritro neurale rileva che il dominio non è stato "
        "generato da un umano, bensì da una machina (botnet).",
        "- \u26A0\uFE0F TLD Sospetto: Questo suffisso di dominio è venduto a pochi centesimi, "
        "storicamente preferito dai truffatori.",
        "- \u26D4 Frode Aziendale: Il cluster rileva un probabile attacco di typo-squatting, un "
        "truffatore tenta di rubare la veste grafica di un'azienda blasonata.",
        "- \u26D4 Payload Offuscato: Il link forza lo sniffing di un pacchetto locale con "
        "estensioni di manipolazione di sistema (.exe, .zip ecc).",
        "- \U0001F480 [REGOLA ZERO-TRUST IMPLODSA]: Massima criticità! Il sito viola la combo "
        "finale aziendale: spinge l'utente con NLP o crypto truffaldine, celandosi dietro la "
        "totale assenza di società o partiti IVA legittime. Si tratta matematicamente di una "
        "FRODE IN CORSO.",
        "- \u26D4 Ingegneria Sociale NLP: L'analisi lessicale ha rilevato parole chiave "
        "manipolatorie o minatoriamente aggressive tipiche del Phishing ('infetto', 'urgente', "
        "'bloccato').",
        "- \u26A0\uFE0F Rischio E-Commerce (Crypto-Only): Il sito forza e spinge il tracciamento "
        "dei pagamenti verso Blockchain anonime o non verificabili. Altissimo rischio di fondi "
        "truffa.",
        "- \u26D4 Malware Comportamentale (DOM): Durante lo scrape locale, l'IA ha rilevato "
        "Javascript offuscato o iframes di bypass per drive-by download/tracking estremo o furto "
        "di sessione.",
        "- \u26A0\uFE0F Sicurezza Rete Debole (HSTS/CSP): Il server non dispone di politiche CSP o "
        "protezioni contro Clickjacking (Headers mancanti).",
        "- \u26D4 Iniezioni Miner Wasm: Trovate chiamate alle librerie WebAssembly usate "
        "comunemente per operazioni cripto-mining o evasione anti-debug.",
        "- \u26A0\uFE0F Skimming Evasivo: Trovati tentativi di bloccare l'interazione utente per "
        "ostacolare le ispezioni manuali e il download di sorgenti.",
        "- \u26A0\uFE0F Indice di Abbandono: Il server diffonde informazioni critiche con software "
        "gravemente obsoleto esposto pubblicamente.",
        "- \U0001F3F4\u200D\u2620\uFE0F [ALLERTA AZIENDALE] Disclaimer Pirateria: I contenuti "
        "della pagina offrono esplicitamente 'Seeders/Torrent/Crack', che rappresentano il veicolo "
        "principale di infezione tramite dropper (Ransomware) nell'ecosistema Desktop.",
        "- \U0001F480 DEEP SEC (Certificato Sospetto): Il certificato HTTPS del sito è stato "
        "emesso da pochissimi giorni (<14g). Fortissimo campanello d'allarme per campagne Phishing "
        "e siti fake usa-e-getta.",
        "- \U0001F480 DEEP SEC (Botnet/Compromissione): La macchina nasconde porte d'esecuzione "
        "remota attive (SSH/RDP/Telnet). Trattasi quasi certamente di un server compromesso o di "
        "dominio command-and-control.",
        "- \u26A0\uFE0F DEEP SEC (Cloaking Evasivo): Trovate catene di Drop-Zone. Il link forza a "
        "saltare verso domini periferici, pratica comune usata nei tracciamenti maligni (Traffic "
        "Distribution Systems).",
        kSeparator,
        kIsolate,
    });
    EXPECT_EQ(report(0, findings), expected);
}

TEST(LocalAIExpertSystem, MatchesFindingNamesWhole) {
    const std::string legal_line =
        "- \u26A0\uFE0F Mancanza Compliance Legale / Truffa E-Commerce: Il sito non possiede una "
        "documentazione legale di base (Privacy Policy, P.IVA, Termini). Estremamente indicativo "
        "di sito usa-e-getta o contraffatto.";
    const std::string behaviour_line =
        "- \u26D4 Malware Comportamentale (DOM): Durante lo scrape locale, l'IA ha rilevato "
        "Javascript offuscato o iframes di bypass per drive-by download/tracking estremo o furto "
        "di sessione.";

    // Without the correlation, the missing legal notices get their own line.
    EXPECT_EQ(report(60, {{"Non-Compliance Legale", "-10"}, {"IFrame/Behavioral Nascosto", "-30"}}),
              lines({kHeading, kSeparator, ambiguity("60"), kFactorHeader, legal_line,
                     behaviour_line, kSeparator, kMonitor}));
    // Names that differ in case or blanks, and unknown names, add nothing.
    EXPECT_EQ(report(60, {{"non-compliance legale", "-10"},
                          {"IFrame/Behavioral  Nascosto", "-30"},
                          {"TLD Rischioso ", "-25"},
                          {"Hiding Pirateria dietro WAF", "-MAX"}}),
              lines({kHeading, kSeparator, ambiguity("60"), kFactorHeader, kSeparator, kMonitor}));
}

// The online reputation Findings: one line per service however many names of
// it occur, after every other rule, in the order of the services.
TEST(LocalAIExpertSystem, ExplainsEachReputationServiceOnce) {
    const std::string safe_browsing =
        "- \U0001F525 REPUTAZIONE ONLINE (Google Safe Browsing): Google elenca l'indirizzo tra le "
        "minacce attive (malware, phishing o software indesiderato). Aprirlo espone la postazione "
        "a infezione o furto di credenziali.";
    const std::string virus_total =
        "- \U0001F525 REPUTAZIONE ONLINE (VirusTotal): Più motori antivirus indipendenti "
        "classificano l'URL come malevolo. Il consenso tra motori esclude il falso positivo del "
        "singolo scanner.";
    const std::string urlhaus =
        "- \U0001F525 REPUTAZIONE ONLINE (URLhaus): abuse.ch censisce l'URL come punto di "
        "distribuzione di malware. Il link scarica o ha scaricato payload malevoli (dropper, "
        "botnet, ransomware).";
    const std::string headers =
        "- \u26A0\uFE0F Sicurezza Rete Debole (HSTS/CSP): Il server non dispone di politiche CSP o "
        "protezioni contro Clickjacking (Headers mancanti).";
    for (const std::string_view name : kSafeBrowsingFindings) {
        SCOPED_TRACE(name);
        EXPECT_EQ(report(60, {{std::string(name), "-10"}}),
                  lines({kHeading, kSeparator, ambiguity("60"), kFactorHeader, safe_browsing,
                         kSeparator, kMonitor}));
    }
    EXPECT_EQ(
        report(20,
               {{std::string(kUrlhausFinding), "-100"},
                {std::string(kVirusTotalFinding), "-100"},
                {std::string(kSafeBrowsingMalware), "-100"},
                {std::string(kSafeBrowsingUnwantedSoftware), "-100"},
                {"No Security Headers", "-10"}},
               true),
        lines({kHeading, kSeparator, kGeneralAlarm, kGeneralAdvice, critical("20"), kFactorHeader,
               headers, safe_browsing, virus_total, urlhaus, kSeparator, kIsolate}));
}

// A deceptive e-mail link gets its own line, once, after the deep checks'
// and before the reputation services'.
TEST(LocalAIExpertSystem, ExplainsADeceptiveLinkOnce) {
    const std::string deceptive =
        "- \u26D4 Link Ingannevole (E-mail): Il testo visibile del link mostra un sito, ma il link "
        "porta a un dominio diverso. È il trucco classico del phishing via posta: non fidarti del "
        "testo, guarda la destinazione.";
    const std::string redirect =
        "- \u26A0\uFE0F DEEP SEC (Cloaking Evasivo): Trovate catene di Drop-Zone. Il link forza a "
        "saltare verso domini periferici, pratica comune usata nei tracciamenti maligni (Traffic "
        "Distribution Systems).";
    EXPECT_EQ(report(30, {{std::string(kFindingDeceptiveLink), "-50"},
                          {"Cross-Origin Redirect Anomalo", "-20"},
                          {std::string(kFindingDeceptiveLink), "-50"}}),
              lines({kHeading, kSeparator, critical("30"), kFactorHeader, redirect, deceptive,
                     kSeparator, kIsolate}));
}

// The look-alike name and the two impersonation checks of the page each
// explain themselves once, after the Part's own rules, before the online
// services.
TEST(LocalAIExpertSystem, ExplainsLookalikesAndImpersonationOnce) {
    const std::string lookalike =
        "- \u26D4 Dominio Sosia: Il nome del dominio imita quello di un'organizzazione protetta "
        "con caratteri di altri alfabeti, errori di battitura o parole come 'login' e 'verifica'. "
        "A colpo d'occhio l'utente crede di essere sul sito autentico.";
    const std::string credentials =
        "- \U0001F480 Furto Credenziali: La pagina contiene un modulo che raccoglie password, "
        "dati della carta o codici OTP e li spedisce a un altro dominio o senza cifratura. Non "
        "inserire alcun dato.";
    const std::string brand =
        "- \u26D4 Brand Impersonato: La pagina si presenta con il nome di un marchio noto e "
        "chiede dati riservati, ma il dominio non appartiene a quel marchio. Tipico dei siti "
        "clone di phishing.";
    const std::string urlhaus =
        "- \U0001F525 REPUTAZIONE ONLINE (URLhaus): abuse.ch censisce l'URL come punto di "
        "distribuzione di malware. Il link scarica o ha scaricato payload malevoli (dropper, "
        "botnet, ransomware).";
    EXPECT_EQ(report(0,
                     {{std::string(kUrlhausFinding), "-100"},
                      {std::string(kFindingBrandMismatch), "-50"},
                      {std::string(kFindingLookalike), "-40"},
                      {std::string(kFindingLookalike), "-40"},
                      {std::string(kFindingCredentialForm), "-50"}},
                     true),
              lines({kHeading, kSeparator, kGeneralAlarm, kGeneralAdvice, critical("0"),
                     kFactorHeader, lookalike, credentials, brand, urlhaus, kSeparator, kIsolate}));
}

}  // namespace
}  // namespace tavrion::scanner
