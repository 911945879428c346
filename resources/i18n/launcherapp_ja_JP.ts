<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en_US">
<context>
    <name>ApplLaunchWidget</name>
    <message>
        <source>ApplLaunchWidget</source>
        <translation>ApplLaunchWidget</translation>
    </message>
    <message>
        <source>Editor can not be found.
Please add an editor on the application screen.

%1</source>
        <translation>エディターが見つかりません。
[アプリ管理] 画面でエディターを追加してください。

%1</translation>
    </message>
    <message>
        <source>Failed to start the editor ver. %1.

Please install the editor of the displayed version again.</source>
        <translation>バージョン %1 のエディターを起動できませんでした。

表示されているバージョンのエディターを再インストールしてください。</translation>
    </message>
</context>
<context>
    <name>ApplUpdater</name>
    <message>
        <source>The signature of %1 could not be downloaded: %2</source>
        <translation>%1 の署名をダウンロードできませんでした: %2</translation>
    </message>
    <message>
        <source>HTTP access failed: no data received for %1 seconds from %2</source>
        <translation>HTTP アクセスに失敗しました: %2 から %1 秒間データを受信しませんでした</translation>
    </message>
    <message>
        <source>Disk space ran out in %1: the download needs at least %2 and %3 must stay free, but %4 is free.</source>
        <translation>%1 のディスク容量が足りません: ダウンロードには少なくとも %2 が必要で、%3 の空きを残す必要がありますが、空きは %4 です。</translation>
    </message>
</context>
<context>
    <name>DownloadDialog</name>
    <message>
        <source>Downloading</source>
        <translation>ダウンロード中</translation>
    </message>
    <message>
        <source>Now downloading...</source>
        <translation>ダウンロードしています...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>ダウンロード失敗</translation>
    </message>
    <message>
        <source>The download failed.</source>
        <translation>ダウンロードに失敗しました。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>EditorInstallWidget</name>
    <message>
        <source>EditorInstallWidget</source>
        <translation>EditorInstallWidget</translation>
    </message>
    <message>
        <source>Install Editor</source>
        <translation>インストール</translation>
    </message>
</context>
<context>
    <name>HomeForm</name>
    <message>
        <source>Zarmot Launcher</source>
        <translation>Zarmot Launcher</translation>
    </message>
</context>
<context>
    <name>HomeWidget</name>
    <message>
        <source>HomeWidget</source>
        <translation>HomeWidget</translation>
    </message>
    <message>
        <source>Launch Editor:</source>
        <translation>エディターの起動：</translation>
    </message>
    <message>
        <source>Recent used projects:</source>
        <translation>最近使用したプロジェクト：</translation>
    </message>
</context>
<context>
    <name>InstalledEditorWidget</name>
    <message>
        <source>InstalledEditorWidget</source>
        <translation>InstalledEditorWidget</translation>
    </message>
    <message>
        <source>Manage Zarmot Editor:</source>
        <translation>Zarmot Editor の管理：</translation>
    </message>
    <message>
        <source>Installed editor does not exist.
Please install any editor.</source>
        <translation>インストールされているエディターがありません。
エディターをインストールしてください。</translation>
    </message>
    <message>
        <source>Recent version %1 is available.</source>
        <translation>最新バージョン %1 を利用できます。</translation>
    </message>
</context>
<context>
    <name>LaunchButtonWidget</name>
    <message>
        <source>LaunchButtonWidget</source>
        <translation>LaunchButtonWidget</translation>
    </message>
    <message>
        <source>Installed editor does not exist.
Please install any editor using Application Management.</source>
        <translation>インストールされているエディターがありません。
[アプリ管理] からエディターをインストールしてください。</translation>
    </message>
</context>
<context>
    <name>LauncherUpdateWidget</name>
    <message>
        <source>Update Zarmot Launcher</source>
        <translation>Zarmot Launcher の更新</translation>
    </message>
    <message>
        <source>Update histories:</source>
        <translation>更新履歴：</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>A new version (%1) of Zarmot Launcher is ready.
Please click Update button for download installer and update Launcher.
Zarmot Launcher could not be launched until installation will be finished.</source>
        <translation>Zarmot Launcher の新しいバージョン (%1) を利用できます。
[更新] ボタンをクリックしてインストーラーをダウンロードし、ランチャーを更新してください。
インストールが完了するまで Zarmot Launcher は起動できません。</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確認</translation>
    </message>
    <message>
        <source>Are you sure to download installer for %1 ver %2?</source>
        <translation>%1 %2 のインストーラーをダウンロードしますか？</translation>
    </message>
    <message>
        <source>Launcher</source>
        <translation>Zarmot Launcher</translation>
    </message>
</context>
<context>
    <name>MenuButtonWidget</name>
    <message>
        <source>MenuButtonWidget</source>
        <translation>MenuButtonWidget</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>ホーム</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>お知らせ</translation>
    </message>
    <message>
        <source>HowToUse</source>
        <translation>使い方</translation>
    </message>
    <message>
        <source>ManageAppl</source>
        <translation>アプリ管理</translation>
    </message>
    <message>
        <source>Preference</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>再読み込み</translation>
    </message>
</context>
<context>
    <name>PackageManager</name>
    <message>
        <source>error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Network is not available.
Cannot install.

Check network settings.</source>
        <translation>ネットワークに接続できません。
インストールできません。

ネットワークの設定を確認してください。</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Failed to detect download url.

Please try again after a while.</source>
        <translation>ダウンロード先の URL を取得できませんでした。

しばらくしてから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確認</translation>
    </message>
    <message>
        <source>Are you finished to install %1 ver %2 ?</source>
        <translation>%1 バージョン %2 のインストールは完了しましたか？</translation>
    </message>
    <message>
        <source>Network is not available.
Cannot update.

Check network settings.</source>
        <translation>ネットワークに接続できません。
更新できません。

ネットワークの設定を確認してください。</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>This is recent release version.</source>
        <translation>最新のリリースバージョンです。</translation>
    </message>
    <message>
        <source>Path not found: uninstaller of %1 ver %2</source>
        <translation>%1 バージョン %2 のアンインストーラーが見つかりません。</translation>
    </message>
    <message>
        <source>Are you finished to update %1 ver %2 ?</source>
        <translation>%1 バージョン %2 への更新は完了しましたか？</translation>
    </message>
    <message>
        <source>Are you sure to uninstall %1 ver %2 ?</source>
        <translation>%1 バージョン %2 をアンインストールしますか？</translation>
    </message>
    <message>
        <source>Failed to start uninstaller of %1 ver %2</source>
        <translation>%1 バージョン %2 のアンインストーラーを起動できませんでした。</translation>
    </message>
    <message>
        <source>Are you finished to uninstall %1 ver %2 ?</source>
        <translation>%1 バージョン %2 のアンインストールは完了しましたか？</translation>
    </message>
</context>
<context>
    <name>PinIconWidget</name>
    <message>
        <source>PinIconWidget</source>
        <translation>PinIconWidget</translation>
    </message>
</context>
<context>
    <name>PreferenceDialog</name>
    <message>
        <source>Preferences</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>アプリケーション</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>適用</translation>
    </message>
    <message>
        <source>Application list:</source>
        <translation>アプリケーション一覧：</translation>
    </message>
    <message>
        <source>Show all installable versions.</source>
        <translation>インストール可能な全バージョンを表示する</translation>
    </message>
    <message>
        <source>This setting is effective until you restart the launcher.</source>
        <translation>この設定はランチャーを再起動するまで有効です。</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>言語</translation>
    </message>
    <message>
        <source>Preferred language:</source>
        <translation>表示言語：</translation>
    </message>
    <message>
        <source>When changing language, please restart this launcher.</source>
        <translation>言語の変更は、ランチャーの再起動後に反映されます。</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>バージョン</translation>
    </message>
    <message>
        <source>About:</source>
        <translation>バージョン情報：</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英語</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>Pelmar Zarmot Version %1</source>
        <translation>Pelmar Zarmot バージョン %1</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確認</translation>
    </message>
    <message>
        <source>Are you sure to change the preferences?</source>
        <translation>設定を変更してもよろしいですか？</translation>
    </message>
</context>
<context>
    <name>ProcessLauncher</name>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>An incompatible proxy setting was detected.
This software may not operate properly, such as display of a web page.

The corresponding proxy settings are as follows.
* A proxy server is manually specified.
* The proxy is specified by the IP address(not the domain name).

For details, refer to the online manual.
</source>
        <translation>互換性のないプロキシ設定が検出されました。
Web ページの表示など、このソフトウェアが正しく動作しない場合があります。

対応しているプロキシ設定は次のとおりです。
* プロキシサーバーが手動で指定されている。
* プロキシが IP アドレス (ドメイン名ではなく) で指定されている。

詳しくは、オンラインマニュアルを参照してください。
</translation>
    </message>
    <message>
        <source>warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Zarmot Launcher is already launched.</source>
        <translation>Zarmot Launcher はすでに起動しています。</translation>
    </message>
    <message>
        <source>This file has unsupported extension.
%1</source>
        <translation>このファイルの拡張子はサポートされていません。
%1</translation>
    </message>
    <message>
        <source>Failed to launch default editor.
Please launch Zarmot Launcher, and confirm the installation by &apos;Manage Zarmot Editor&apos;.</source>
        <translation>既定のエディターを起動できませんでした。
Zarmot Launcher を起動して、[Zarmot Editor の管理] でインストール状況を確認してください。</translation>
    </message>
    <message>
        <source>Failed to open project file.

Please confirm the file is not corrupted.</source>
        <translation>プロジェクトファイルを開けませんでした。

ファイルが破損していないか確認してください。</translation>
    </message>
    <message>
        <source>Failed to launch editor.
Please launch Zarmot Launcher, and confirm the installation by &apos;Manage Zarmot Editor&apos;.</source>
        <translation>エディターを起動できませんでした。
Zarmot Launcher を起動して、[Zarmot Editor の管理] でインストール状況を確認してください。</translation>
    </message>
    <message>
        <source>Apply the preferences</source>
        <translation>設定の適用</translation>
    </message>
    <message>
        <source>Clear the default editor</source>
        <translation>既定のエディターの解除</translation>
    </message>
    <message>
        <source>Make %1 ver %2 the default editor</source>
        <translation>%1 ver %2 を既定のエディターに設定</translation>
    </message>
    <message>
        <source>Add %1 to the recent projects</source>
        <translation>%1 を最近使用したプロジェクトに追加</translation>
    </message>
    <message>
        <source>Pin %1 ver %2</source>
        <translation>%1 ver %2 をよく使う項目に追加</translation>
    </message>
    <message>
        <source>Unpin %1 ver %2</source>
        <translation>%1 ver %2 をよく使う項目から削除</translation>
    </message>
    <message>
        <source>Remove %1 from the recent projects</source>
        <translation>%1 を最近使用したプロジェクトから削除</translation>
    </message>
    <message>
        <source>Another run of Zarmot Launcher held the lock file for two minutes:
%1</source>
        <translation>別の Zarmot Launcher がロックファイルを 2 分間使用していました：
%1</translation>
    </message>
    <message>
        <source>The state file could not be written:
%1</source>
        <translation>状態ファイルに書き込めませんでした：
%1</translation>
    </message>
    <message>
        <source>These changes were not saved:
%1

%2</source>
        <translation>次の変更は保存されませんでした：
%1

%2</translation>
    </message>
    <message>
        <source>Mark the news page as read</source>
        <translation>お知らせを既読にする</translation>
    </message>
    <message>
        <source>Mark the how-to page as read</source>
        <translation>使い方を既読にする</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>はい(&amp;Y)</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>いいえ(&amp;N)</translation>
    </message>
</context>
<context>
    <name>RecentUsedWidget</name>
    <message>
        <source>RecentUsedWidget</source>
        <translation>RecentUsedWidget</translation>
    </message>
    <message>
        <source>Recent used project does not exist.</source>
        <translation>最近使用したプロジェクトはありません。</translation>
    </message>
    <message>
        <source>Application does not exist: %1
(May be uninstalled)

Please install the editor of the displayed version again.</source>
        <translation>アプリケーションが見つかりません: %1
(アンインストールされた可能性があります)

表示されているバージョンのエディターを再インストールしてください。</translation>
    </message>
    <message>
        <source>File not found: %1
(History will be removed)</source>
        <translation>ファイルが見つかりません: %1
(履歴から削除されます)</translation>
    </message>
    <message>
        <source>Failed to launch %1</source>
        <translation>%1 を起動できませんでした。</translation>
    </message>
    <message>
        <source>(Ver. %1 %2)</source>
        <translation>(Ver. %1 %2)</translation>
    </message>
</context>
<context>
    <name>UpdateHistoryWidget</name>
    <message>
        <source>UpdateHistoryWidget</source>
        <translation>UpdateHistoryWidget</translation>
    </message>
    <message>
        <source>Update histories:</source>
        <translation>更新履歴：</translation>
    </message>
    <message>
        <source>Update editor (%1)</source>
        <translation>エディターの更新 (%1)</translation>
    </message>
    <message>
        <source>update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Install editor (%1)</source>
        <translation>エディターのインストール (%1)</translation>
    </message>
    <message>
        <source>install</source>
        <translation>インストール</translation>
    </message>
    <message>
        <source>Show update histories (%1)</source>
        <translation>更新履歴の表示 (%1)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確認</translation>
    </message>
    <message>
        <source>Are you sure to install %1 ver %2 ?</source>
        <translation>%1 バージョン %2 をインストールしますか？</translation>
    </message>
</context>
<context>
    <name>UpdateStatusWidget</name>
    <message>
        <source>UpdateStatusWidget</source>
        <translation>UpdateStatusWidget</translation>
    </message>
</context>
<context>
    <name>VersionDescWidget</name>
    <message>
        <source>VersionDescWidget</source>
        <translation>VersionDescWidget</translation>
    </message>
    <message>
        <source>Add to frequently used</source>
        <translation>よく使う項目に追加</translation>
    </message>
    <message>
        <source>Make default on startup</source>
        <translation>既定のエディターに設定</translation>
    </message>
    <message>
        <source>Update to recent version</source>
        <translation>最新バージョンに更新</translation>
    </message>
    <message>
        <source>Show update histories</source>
        <translation>更新履歴を表示</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>アンインストール</translation>
    </message>
</context>
<context>
    <name>WebBrowserWidget</name>
    <message>
        <source>WebBrowserWidget</source>
        <translation>WebBrowserWidget</translation>
    </message>
</context>
</TS>
