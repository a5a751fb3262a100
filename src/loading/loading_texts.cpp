/*
 * Holds the built-in texts and picks the language to show them in. InitLang takes the stored
 * setting, or the device code in its absence, and passes it to ChooseLang, which reduces it to one
 * of the table's keys. The caller keeps that key and hands it to GetStr with a position for each
 * text it needs. Both lookups walk the table from the top, and neither fails outright: an unknown
 * code gives the default language, and a missing text gives a marker string.
 */
#include "loading/loading_texts.h"

#include "device/device_utils.h"
#include "engine/settings.h"

namespace loading {

// "\u00A0" marks the no-break spaces some translations use so that a line never breaks there.
LangDict BuildLangDict() {
  // Each row must keep the same order, because kTitle, kUpdateFailure and kFirstTip index into it
  // by position: 0 is the title, 2 the failure message and 3 to 5 the tips. The loading screen
  // picks its tip from kFirstTip and kTipCount without looking at the row's length, so a further
  // tip needs a higher kTipCount and a new text in every language; a row left at six would then
  // show "lang=6" when that tip is drawn.
  return {
      {"en_",
       {"Loading",
        "Headphone Recommended",
        "Failed to obtain the latest version\nPlease check your network status and try again",
        "Tips: Hourglass can make all containers drop infinitely",
        "Tips: Camera can copy an item",
        "Tips: Scissors can split an item to two"}},
      {"zh_cn",
       {"加载中",
        "推荐使用耳机",
        "获取最新版本失败\n请检查您的网络状态然后重试",
        "小贴士：沙漏可使所有容器无限掉落",
        "小贴士：相机可以复制一份物品",
        "小贴士：剪刀可以将物品一分为二"}},
      {"zh_xx",
       {"加載中",
        "推薦使用耳機",
        "獲取最新版本失敗\n請檢查網路狀態然后重試",
        "小貼士：沙漏可使所有容器無限掉落",
        "小貼士：相機可以複製一份物品",
        "小貼士：剪刀可以將物品一分為二"}},
      {"ja_",
       {"読み込み中",
        "ヘッドフォン推奨",
        "最新バージョンを取得できませんでした\nネットワークのステータスを確認して、もう一度お試しください",
        "ヒント: 砂時計はすべてのコンテナを無限にドロップさせることができます",
        "ヒント: カメラはアイテムをコピーできます",
        "ヒント: ハサミを使うとアイテムを 2 つに分けることができます"}},
      {"ko_",
       {"로드 중",
        "헤드폰 권장",
        "최신 버전을 구하지 못했습니다.\n네트워크 상태를 확인하고 다시 시도하십시오.",
        "팁: 모래시계는 모든 용기를 무한히 떨어뜨릴 수 있습니다",
        "팁: 카메라는 항목을 복사할 수 있습니다",
        "팁: 가위는 항목을 두 개로 나눌 수 있습니다"}},
      {"pt_",
       {"Carregando",
        "Fone de ouvido recomendado",
        "Falha ao obter a versão mais recente\nVerifique o status da sua rede e tente novamente",
        "Dicas: A ampulheta pode fazer todos os recipientes caírem infinitamente",
        "Dicas: a câmera pode copiar um item",
        "Dicas: Tesouras podem dividir um item em dois"}},
      {"es_",
       {"Cargando",
        "Se recomienda jugar con auriculares",
        "No se pudo obtener la última versión\nComprueba el estado de tu red e inténtalo de nuevo",
        "Consejos: el reloj de arena puede hacer que todos los contenedores caigan infinitamente",
        "Consejos: la cámara puede copiar un elemento",
        "Consejos: las tijeras pueden dividir un objeto en dos"}},
      {"it_",
       {"Caricamento",
        "Cuffie consigliate",
        "Impossibile ottenere l'ultima versione\nVerifica\u00A0lo\u00A0stato\u00A0della\u00A0rete\u00A0e\u00A0riprova",
        "Suggerimenti: la clessidra può far cadere tutti i contenitori all'infinito",
        "Suggerimenti: la fotocamera può copiare un elemento",
        "Suggerimenti: le forbici possono dividere un oggetto in due"}},
      {"fr_",
       {"Chargement",
        "Casque recommandé",
        "Impossible d'obtenir la dernière version\nVeuillez vérifier l'état de votre réseau et réessayer",
        "Astuces\u00A0: Le sablier peut faire tomber tous les conteneurs à l'infini",
        "Conseils\u00A0: l'appareil photo peut copier un élément",
        "Conseils : Les ciseaux peuvent diviser un objet en deux"}},
      {"de_",
       {"Wird geladen",
        "Kopfhörer Empfohlen",
        "Fehler beim Abrufen der neuesten Version\nBitte überprüfen Sie das Netzwerk und versuchen Sie es erneut",
        "Tipps: Die Sanduhr kann alle Behälter unendlich fallen lassen",
        "Tipps: Kamera kann ein Element kopieren",
        "Tipps: Eine Schere kann einen Gegenstand in zwei Teile teilen"}},
      {"ru_",
       {"Загрузка",
        "Рекомендуются наушники",
        "Не удалось получить последнюю версию\nПожалуйста, проверьте статус своей сети и попробуйте еще раз",
        "Советы: из-за песочных часов все контейнеры могут падать бесконечно",
        "Советы: камера может скопировать объект",
        "Советы: ножницами можно разделить предмет на две части"}},
      {"fil_",
       {"Naglo-load",
        "Inirerekomenda ang Headphone",
        "Nabigong makuha ang pinakabagong bersyon\nMangyaring\u00A0tingnan\u00A0ang\u00A0katayuan\u00A0ng\u00A0iyong\u00A0network\u00A0at\u00A0subukan\u00A0muli",
        "Mga Tip: Ang orasa ay maaaring gumawa ng lahat ng mga lalagyan na bumaba nang walang katapusan",
        "Mga Tip: Maaaring kopyahin ng camera ang isang item",
        "Mga Tip: Maaaring hatiin ng gunting ang isang item sa dalawa"}},
      {"id_",
       {"Pemuatan",
        "Headphone\u00A0Direkomendasikan",
        "Gagal\u00A0memperoleh\u00A0versi\u00A0terbaru\nHarap\u00A0periksa\u00A0status\u00A0jaringan Anda\u00A0dan\u00A0coba\u00A0lagi",
        "Tips: Jam pasir dapat membuat semua wadah terjatuh tanpa batas",
        "Tips: Kamera dapat menyalin suatu item",
        "Tips : Gunting dapat membagi suatu benda menjadi dua"}},
      {"ms_",
       {"Memuatkan",
        "Fon Kepala\u00A0Disyorkan",
        "Gagal\u00A0mendapatkan\u00A0versi\u00A0terkini\nSila\u00A0semak\u00A0status\u00A0rangkaian\u00A0anda\u00A0dan\u00A0cuba\u00A0sekali lagi",
        "Petua: Jam pasir boleh membuat semua bekas jatuh tanpa had",
        "Petua: Kamera boleh menyalin item",
        "Petua: Gunting boleh membelah satu item kepada dua"}},
  };
}

// The underscore is part of the key, so the code has to contain it: "de_AT" begins with "de_" and
// gives German, while a bare "de" matches nothing and gives kDefaultLang. Since no key is a prefix
// of another, at most one can match, and the order of the rows does not change the result.
std::string ChooseLang(const LangDict& langDict, const std::string& code) {
  for (const auto& [key, texts] : langDict)
    if (code.starts_with(key)) return key;
  return kDefaultLang;
}

std::string InitLang(const LangDict& langDict, std::optional<std::string>& langCountry) {
  // Set before the setting is read, because the next line dereferences it as the fallback. It
  // stays the device's own code even when the setting wins: with "ja_JP" stored on a device that
  // reports "en_US", scripts see "en_US" and the returned key is "ja_".
  langCountry = DeviceUtils::GetCountryCode();
  return ChooseLang(langDict, engine::Settings::GetString(kLangSetting, *langCountry));
}

std::string GetStr(const LangDict& langDict, const std::string& lang, int index) {
  for (const auto& [key, texts] : langDict)
    if (key == lang && index >= 0 && static_cast<size_t>(index) < texts.size()) return texts[static_cast<size_t>(index)];
  // Reached for an unknown language as well as for a position outside the row. The word "lang" is
  // literal, not the language asked for: index 9 in "fr_" gives "lang=9", which shows up on screen
  // in place of the text.
  return "lang=" + std::to_string(index);
}

}  // namespace loading
