/*
 * Turns ids into the texts that menus, prompts and dialogs show. LangIdTable leads from a UI id to
 * a language id; UiText then asks the loaded language and, when that has nothing, the built-in
 * table. LoadLanguage refills the one CLang of the process from the file ResolveLanguagePath
 * names, while ListLanguageFiles opens each candidate in a CLang of its own. Texts are handed out
 * as copies, so a window has to ask again after a change of language. The three globals behind
 * this have no lock.
 */
#include "folivo/shell/LangTexts.h"

#include "folivo/engine/BookKind.h"
#include "folivo/shell/FileFinder.h"
#include "folivo/shell/Version.h"
#include "platform/fs/Path.h"

namespace folivo
{

namespace
{
// A built-in text is kept under its language id, not its UI id: the text for command 0x8060 stands
// under 0x01000001, and LangIdTable makes the link.
struct BuiltinEntry
{
    uint32_t langId;
    const wchar_t* text;
};
} // namespace

// The rows follow the scheme of the language ids: the dialog buttons; the six
// menus, each top item first, then its items by command id; the about box;
// the site links; the command prompts (0x08000000 + command id); the names of
// the navigation bar's pages; the tab captions and column titles (0x0A); the
// buttons of the list toolbars and the format bar (0x0B); the dialogs, their
// controls (control id + dialog id) and the message texts that map to
// themselves (0x0C). The self-mapped 0x0A and 0x0C rows without a built-in
// text here belong to windows whose texts come with them.
const LangIdPair LangIdTable[kLangIdTableSize] = {
    {0x00000000, 0x00000000}, {0x00000001, 0x00000001}, {0x00000002, 0x00000002},
    {0x00000003, 0x00000003}, {0x01000000, 0x01000000}, {0x00008060, 0x01000001},
    {0x00008061, 0x01000002}, {0x00008062, 0x01000003}, {0x0000E141, 0x01000004},
    {0x02000000, 0x02000000}, {0x00008072, 0x02000001}, {0x00008073, 0x02000002},
    {0x00008071, 0x02000003}, {0x00008070, 0x02000004}, {0x0000806F, 0x02000005},
    {0x00008026, 0x02000006}, {0x03000000, 0x03000000}, {0x00008020, 0x03000001},
    {0x000080B3, 0x03000002}, {0x000080B4, 0x03000003}, {0x00008023, 0x03000004},
    {0x00008046, 0x03000005}, {0x00008045, 0x03000006}, {0x00008472, 0x03000007},
    {0x00008473, 0x03000008}, {0x0000808B, 0x03000009}, {0x0000808D, 0x0300000A},
    {0x04000000, 0x04000000}, {0x00008024, 0x04000001}, {0x0000806A, 0x04000002},
    {0x00008025, 0x04000003}, {0x00008066, 0x04000004}, {0x0000320D, 0x04000005},
    {0x00008027, 0x04000006}, {0x0000806B, 0x04000007}, {0x0000806C, 0x04000008},
    {0x00008065, 0x04000009}, {0x05000000, 0x05000000}, {0x0000E800, 0x05000001},
    {0x00008064, 0x05000002}, {0x00008005, 0x05000003}, {0x06000000, 0x06000000},
    {0x00008063, 0x06000001}, {0x00008089, 0x06000002}, {0x00008008, 0x06000003},
    {0x0000E140, 0x06000004}, {0x00009C40, 0x06100000}, {0x00009CC3, 0x06100001},
    {0x00008047, 0x07000001}, {0x00008048, 0x07000002}, {0x00008049, 0x07000003},
    {0x0000A759, 0x07000004}, {0x0800E100, 0x08000000}, {0x08008060, 0x08000001},
    {0x08008061, 0x08000002}, {0x08008062, 0x08000003}, {0x0800E141, 0x08000004},
    {0x08008072, 0x08000005}, {0x08008073, 0x08000006}, {0x08008071, 0x08000007},
    {0x08008070, 0x08000008}, {0x0800806F, 0x08000009}, {0x08008026, 0x0800000A},
    {0x08008020, 0x0800000B}, {0x080080B3, 0x0800000C}, {0x080080B4, 0x0800000D},
    {0x08008023, 0x0800000E}, {0x08008046, 0x0800000F}, {0x08008045, 0x08000010},
    {0x08008472, 0x08000011}, {0x08008473, 0x08000012}, {0x0800808B, 0x08000013},
    {0x0800808D, 0x08000014}, {0x08008024, 0x08000015}, {0x0800806A, 0x08000016},
    {0x08008025, 0x08000017}, {0x08008066, 0x08000018}, {0x0800320D, 0x08000019},
    {0x08008027, 0x0800001A}, {0x0800806B, 0x0800001B}, {0x0800806C, 0x0800001C},
    {0x08008065, 0x0800001D}, {0x0800E800, 0x0800001E}, {0x08008064, 0x0800001F},
    {0x08008005, 0x08000020}, {0x08008063, 0x08000021}, {0x08008089, 0x08000022},
    {0x08008008, 0x08000023}, {0x0800E140, 0x08000024}, {0x0800320B, 0x08000025},
    {0x08003209, 0x08000026}, {0x0800808A, 0x08000027}, {0x08008085, 0x08000028},
    {0x0800320C, 0x08000029}, {0x0800E6EF, 0x0800002A}, {0x0800E6F0, 0x0800002B},
    {0x0800E6F1, 0x0800002C}, {0x0800E6F2, 0x0800002D}, {0x09000000, 0x09000000},
    {0x09000001, 0x09000001}, {0x09000002, 0x09000002}, {0x0A000000, 0x0A000000},
    {0x0A000001, 0x0A000001}, {0x0A000002, 0x0A000002}, {0x0A000003, 0x0A000003},
    {0x0A000004, 0x0A000004}, {0x0A000005, 0x0A000005}, {0x0A000006, 0x0A000006},
    {0x0A000007, 0x0A000007}, {0x0A000008, 0x0A000008}, {0x0A000009, 0x0A000009},
    {0x0A00000A, 0x0A00000A}, {0x0A00000B, 0x0A00000B}, {0x0A00000C, 0x0A00000C},
    {0x0A00000D, 0x0A00000D}, {0x0A00000E, 0x0A00000E}, {0x0A00000F, 0x0A00000F},
    {0x0A000010, 0x0A000010}, {0x0A000011, 0x0A000011}, {0x0A000012, 0x0A000012},
    {0x0A000013, 0x0A000013}, {0x0A000014, 0x0A000014}, {0x0A000015, 0x0A000015},
    {0x0A000016, 0x0A000016}, {0x00008041, 0x0B000000}, {0x00008042, 0x0B000001},
    {0x00008043, 0x0B000002}, {0x00008069, 0x0B000003}, {0x0000804A, 0x0B000004},
    {0x0000804B, 0x0B000005}, {0x00008074, 0x0B000006}, {0x00008076, 0x0B000007},
    {0x0000804D, 0x0B000008}, {0x0000804E, 0x0B000009}, {0x0000804F, 0x0B00000A},
    {0x000080B1, 0x0B00000B}, {0x0000A770, 0x0B00000C}, {0x000080B2, 0x0B00000D},
    {0x0000803F, 0x0B00000E}, {0x00008050, 0x0B00000F}, {0x00008051, 0x0B000010},
    {0x00008052, 0x0B000011}, {0x0000805A, 0x0B000012}, {0x000080B8, 0x0B000013},
    {0x0000A772, 0x0B000014}, {0x00000070, 0x0C000000}, {0x000004E1, 0x0C000001},
    {0x00000071, 0x0C000002}, {0x00000072, 0x0C000003}, {0x0C000004, 0x0C000004},
    {0x0C000005, 0x0C000005}, {0x0C000006, 0x0C000006}, {0x0C000007, 0x0C000007},
    {0x0C000008, 0x0C000008}, {0x0C000009, 0x0C000009}, {0x0C00000A, 0x0C00000A},
    {0x0C00000B, 0x0C00000B}, {0x0C00000C, 0x0C00000C}, {0x0C00000D, 0x0C00000D},
    {0x0C00000E, 0x0C00000E}, {0x0C00000F, 0x0C00000F}, {0x0C000010, 0x0C000010},
    {0x0C000011, 0x0C000011}, {0x0C000012, 0x0C000012}, {0x0C000013, 0x0C000013},
    {0x0C000014, 0x0C000014}, {0x0C000015, 0x0C000015}, {0x0C000016, 0x0C000016},
    {0x0C000017, 0x0C000017}, {0x0C000018, 0x0C000018}, {0x0C000019, 0x0C000019},
    {0x0C00001A, 0x0C00001A}, {0x0C00001B, 0x0C00001B}, {0x0C00001C, 0x0C00001C},
    {0x0C00001D, 0x0C00001D}, {0x0C00001E, 0x0C00001E}, {0x0C00001F, 0x0C00001F},
    {0x0C000020, 0x0C000020}, {0x0C000021, 0x0C000021}, {0x0C000022, 0x0C000022},
    {0x0C000023, 0x0C000023}, {0x0C000024, 0x0C000024}, {0x0C000025, 0x0C000025},
    {0x0C000026, 0x0C000026}, {0x0C000027, 0x0C000027}, {0x0C000028, 0x0C000028},
    {0x0C000029, 0x0C000029}, {0x0C00002A, 0x0C00002A}, {0x0C00002B, 0x0C00002B},
    {0x0C00002C, 0x0C00002C}, {0x0C00002D, 0x0C00002D}, {0x0C00002E, 0x0C00002E},
    {0x0C00002F, 0x0C00002F}, {0x0C000030, 0x0C000030}, {0x0C000031, 0x0C000031},
    {0x0C000032, 0x0C000032}, {0x0C000033, 0x0C000033}, {0x0C000034, 0x0C000034},
    {0x0C000035, 0x0C000035}, {0x0C000036, 0x0C000036}, {0x0C000037, 0x0C000037},
    {0x0C000038, 0x0C000038}, {0x0C000039, 0x0C000039}, {0x0C00003A, 0x0C00003A},
    {0x0C00003B, 0x0C00003B}, {0x0C00003C, 0x0C00003C}, {0x0C00003D, 0x0C00003D},
    {0x0C00003E, 0x0C00003E}, {0x0C00003F, 0x0C00003F}, {0x00000095, 0x0C000040},
    {0x0C000041, 0x0C000041}, {0x0C000042, 0x0C000042}, {0x0C000043, 0x0C000043},
    {0x0C000044, 0x0C000044}, {0x0C000045, 0x0C000045}, {0x0C000046, 0x0C000046},
    {0x0C000047, 0x0C000047}, {0x0C000048, 0x0C000048}, {0x0C000049, 0x0C000049},
    {0x0C00004A, 0x0C00004A}, {0x0C00004B, 0x0C00004B}, {0x0C00004C, 0x0C00004C},
    {0x0C00004D, 0x0C00004D}, {0x0C00004E, 0x0C00004E}, {0x0C00004F, 0x0C00004F},
    {0x0C000050, 0x0C000050}, {0x0C000051, 0x0C000051}, {0x0C000052, 0x0C000052},
    {0x0C000053, 0x0C000053}, {0x0C000054, 0x0C000054}, {0x0C000055, 0x0C000055},
    {0x0C000056, 0x0C000056}, {0x0C000057, 0x0C000057}, {0x0C000058, 0x0C000058},
    {0x0C000059, 0x0C000059}, {0x0C00005A, 0x0C00005A}, {0x0C00005B, 0x0C00005B},
    {0x0C00005C, 0x0C00005C}, {0x0C00005D, 0x0C00005D}, {0x0C00005E, 0x0C00005E},
    {0x0C00005F, 0x0C00005F}, {0x0C000062, 0x0C000062}, {0x0C000063, 0x0C000063},
    {0x0C000064, 0x0C000064}, {0x0C000065, 0x0C000065}, {0x0C000066, 0x0C000066},
    {0x0C0000A6, 0x0C0000A6}, {0x0C0000BA, 0x0C0000BA}, {0x0C0000C5, 0x0C0000C5},
    {0x0C0000C6, 0x0C0000C6}, {0x0C0000E0, 0x0C0000E0}, {0x0C0000E1, 0x0C0000E1},
    {0x0C0000E2, 0x0C0000E2}, {0x0C0000E3, 0x0C0000E3}, {0x0C0000E4, 0x0C0000E4},
    {0x0C0000E5, 0x0C0000E5}, {0x0C0000E6, 0x0C0000E6}, {0x0C0000E7, 0x0C0000E7},
    {0x0C0000E8, 0x0C0000E8}, {0x0C0000E9, 0x0C0000E9}, {0x0C0000EA, 0x0C0000EA},
    {0x0C0000EB, 0x0C0000EB}, {0x0C0000EC, 0x0C0000EC}, {0x0C0000ED, 0x0C0000ED},
    {0x0C0000EE, 0x0C0000EE}, {0x0C0000EF, 0x0C0000EF}, {0x0C0000F0, 0x0C0000F0},
    {0x0C0000F1, 0x0C0000F1}, {0x0C0000F2, 0x0C0000F2}, {0x0C0000F3, 0x0C0000F3},
    {0x0C0000F4, 0x0C0000F4}, {0x0C0000F5, 0x0C0000F5}, {0x0C0000F6, 0x0C0000F6},
    {0x0C0000F7, 0x0C0000F7}, {0x0C0000F8, 0x0C0000F8}, {0x0C0000FC, 0x0C0000FC},
};

// The texts UiText falls back on; it reaches a row only through a LangIdTable row with the same
// language id. In the menu rows a tab parts the label from the shortcut, which MenuLabelForWx
// relies on. The 0x08 rows hold a long text and a short one, parted by a line feed. The "%s" in
// 0x0C000041 is the place WizardTypePromptText fills, so it must stay in the text. A language id
// should stand here once, because the search stops at the first match.
const BuiltinEntry kBuiltinTexts[] = {
    {0x00000001, L"确定"},
    {0x00000002, L"取消"},
    {0x00000003, L"中止"},
    {0x01000000, L"工程(&F)"},
    {0x01000001, L"打开...\tCtrl+O(&O)"},
    {0x01000002, L"保存\tCtrl+S(&S)"},
    {0x01000003, L"另存为(&A)..."},
    {0x01000004, L"退出(&X)"},
    {0x02000000, L"编辑(&E)"},
    {0x02000001, L"撤消\tCtrl+Z(&U)"},
    {0x02000002, L"重复\tCtrl+Y(&Y)"},
    {0x02000003, L"剪切\tCtrl+X(&T)"},
    {0x02000004, L"复制\tCtrl+C(&C)"},
    {0x02000005, L"粘贴\tCtrl+V(&P)"},
    {0x02000006, L"查找及替换\tCtrl+F(&F)"},
    {0x03000000, L"制作(&M)"},
    {0x03000001, L"向导\tCtrl+Z(&Z)"},
    {0x03000002, L"制作J2ME电子书"},
    {0x03000003, L"制作PDF电子书"},
    {0x03000004, L"制作CHM电子书"},
    {0x03000005, L"制作HTML电子书"},
    {0x03000006, L"制作UMD电子书"},
    {0x03000007, L"制作Word电子书"},
    {0x03000008, L"制作TXT电子书"},
    {0x03000009, L"制作博客Blog"},
    {0x0300000A, L"直接上传文件"},
    {0x04000000, L"操作(&E)"},
    {0x04000001, L"获取网上书籍"},
    {0x04000002, L"获取本地内容"},
    {0x04000003, L"目录重命名"},
    {0x04000004, L"书名设置"},
    {0x04000005, L"登录"},
    {0x04000006, L"制作"},
    {0x04000007, L"书籍上传"},
    {0x04000008, L"书籍下载"},
    {0x04000009, L"最新推荐"},
    {0x05000000, L"视图(&V)"},
    {0x05000001, L"工具栏(&T)"},
    {0x05000002, L"恢复缺省值"},
    {0x05000003, L"Option"},
    {0x06000000, L"帮助(&H)"},
    {0x06000001, L"帮助主题(&H)"},
    {0x06000002, L"建议与错误报告"},
    {0x06000003, L"检查新版本"},
    {0x06000004, L"关于Folivo(&A)..."},
    {0x06100000, L"关于Folivo"},
    {0x07000001, L"电子书频道"},
    {0x07000002, L"论坛"},
    {0x07000003, L"我的家园"},
    {0x07000004, L"我的博客"},
    {0x08000000, L"建立新文档\n新建"},
    {0x08000001, L"打开书籍工程(*.fvb文件)\n打开"},
    {0x08000002, L"保存书籍工程\n保存"},
    {0x08000003, L"以新名称保存书籍工程\n另存为"},
    {0x08000004, L"退出程序\n退出"},
    {0x08000005, L"撤消上一步操作\n撤消"},
    {0x08000006, L"重复上一步操作\n重复"},
    {0x08000007, L"剪切选定内容\n剪切"},
    {0x08000008, L"复制选定内容\n复制"},
    {0x08000009, L"粘贴剪贴板内容\n粘贴"},
    {0x0800000A, L"在全部页面中查找及替换\n查找及替换"},
    {0x0800000B, L"新建书籍向导\n向导"},
    {0x0800000C, L"制作J2ME电子书\nJAR"},
    {0x0800000D, L"制作PDF电子书\nPDF"},
    {0x0800000E, L"制作CHM电子书\nCHM"},
    {0x0800000F, L"制作HTML电子书\nHTML"},
    {0x08000010, L"制作UMD电子书\nUMD"},
    {0x08000011, L"制作Word电子书\nWord"},
    {0x08000012, L"制作TXT电子书\nTXT"},
    {0x08000013, L"制作博客Blog\nBlog"},
    {0x08000014, L"直接上传文件\n上传"},
    {0x08000015, L"获取网上书籍\n网上书籍"},
    {0x08000016, L"获取本地内容\n本地内容"},
    {0x08000017, L"目录重命名\n重命名"},
    {0x08000018, L"书名设置\n书名"},
    {0x08000019, L"登录或退出登录\n登录"},
    {0x0800001A, L"制作书籍\n制作"},
    {0x0800001B, L"查看书籍上传\n上传"},
    {0x0800001C, L"查看书籍下载\n下载"},
    {0x0800001D, L"最新推荐\n推荐"},
    {0x0800001E, L"显示或隐藏工具栏\n工具栏"},
    {0x0800001F, L"恢复缺省值\n缺省值"},
    {0x08000020, L"设置选项\n选项"},
    {0x08000021, L"打开帮助主题\n帮助"},
    {0x08000022, L"建议与错误报告\n报告"},
    {0x08000023, L"检查新版本\n新版本"},
    {0x08000024, L"显示程序信息、版本号和版权\n关于"},
    {0x08000025, L"添加目录\n添加"},
    {0x08000026, L"删除目录\n删除"},
    {0x08000027, L"删除全部目录\n删除全部"},
    {0x08000028, L"删除当前目录\n删除当前"},
    {0x08000029, L"到Folivo网站\n网站"},
    {0x0800002A, L"书籍上传列表\n上传列表"},
    {0x0800002B, L"书籍下载列表\n下载列表"},
    {0x0800002C, L"网站页面\n网站"},
    {0x0800002D, L"编辑页面\n编辑"},
    {0x09000000, L"图书制作"},
    {0x09000001, L"图书管理"},
    {0x09000002, L"最新推荐"},
    {0x0B000000, L"共享该书"},
    {0x0B000001, L"监控共享情况"},
    {0x0B000002, L"打开本地文件"},
    {0x0B000003, L"到该书主页"},
    {0x0B000004, L"打开文件"},
    {0x0B000005, L"到图书主页"},
    {0x0B000006, L"发送人主页"},
    {0x0B000007, L"添加书籍下载"},
    {0x0B000008, L"粗体"},
    {0x0B000009, L"斜体"},
    {0x0B00000A, L"下划线"},
    {0x0B00000B, L"字颜色"},
    {0x0B00000C, L"文字背景颜色"},
    {0x0B00000D, L"字格式"},
    {0x0B00000E, L"列表符"},
    {0x0B00000F, L"左对齐"},
    {0x0B000010, L"中间对齐"},
    {0x0B000011, L"右对齐"},
    {0x0B000012, L"URL链接"},
    {0x0B000013, L"插入表格"},
    {0x0B000014, L"插入分隔线"},
    {0x0C000000, L"信息提示"},
    {0x0C000001, L"我知道了，不要老是提醒我（您以后可到视图->Option,重设提醒）"},
    {0x0C000002, L"确定"},
    {0x0C000003, L"取消"},
    {0x0C000008, L"要先保存目前内容进书籍工程(*.fvb文件)吗？"},
    {0x0C00002B, L"安装"},
    {0x0C000041, L"您选择制作%s书籍，请设置书名和书籍简介"},
    {0x0C000062, L"请先填好入口URL"},
    {0x0C000063, L"\"入口URL\"或\"URL过滤器\"不能为空"},
    {0x0C000064, L"第*章;第*回;"},
    {0x0C000065, L"请选择您要制作的书籍类型"},
    {0x0C000066, L"请设置书名"},
    {0x0C0000A6, L"目录名不能为空"},
    {0x0C0000BA, L"去内容前广告;去内容后广告;普通替换;段落前空两格;去除空行;"},
    {0x0C0000C5, L"请输入正确用户名，密码"},
    {0x0C0000C6, L"登录失败！"},
};

namespace
{
// Cleared and refilled by LoadLanguage, and open to change by whoever calls TheLang().
CLang g_lang;
// The name that was asked for, with the default filled in; it does not tell whether a file was
// opened.
std::wstring g_loadedName;
// Starts as the program's own version and stays so until SetVersionText is called.
std::wstring g_versionText = kFolivoVersion;
} // namespace

// Gives the object itself and not a copy, so a change made through it shows in the next
// GetLangText or UiText.
CLang& TheLang()
{
    return g_lang;
}

// The reference follows later calls of LoadLanguage; copy the text to keep an earlier name.
const std::wstring& LoadedLanguageName()
{
    return g_loadedName;
}

// Searches from the front, as the rows are not sorted by UI id. The result is a row number of
// LangIdTable, such as 5 for 0x8060, or -1 for an id without a row; test it before using it as an
// index.
int FindLangIndex(uint32_t uiId)
{
    for (int i = 0; i < kLangIdTableSize; ++i)
        if (LangIdTable[i].uiId == uiId)
            return i;
    return -1;
}

// Asks the loaded language alone and gives empty text when the id is not there; the built-in texts
// are UiText's concern. It takes a language id, so a UI id has to go through LangIdTable first.
std::wstring GetLangText(uint32_t langId)
{
    // GetMessageW wants a string to fill, but the text is taken from the row it points to.
    CStringBase<wchar_t> unused;
    const int index = g_lang.GetMessageW(langId, unused);
    if (index < 0)
        return std::wstring();
    // The row number counts within g_lang's own pairs, not within LangIdTable. The text goes out
    // as a string of its own, so it outlasts the Clear in LoadLanguage.
    return g_lang.m_pairs[index].m_text.Std();
}

// Gives a pointer to a literal, valid for the whole run and not to be freed, or nullptr when the
// table has no such id. Callers must test it before making a string of it.
const wchar_t* BuiltinText(uint32_t langId)
{
    for (const BuiltinEntry& e : kBuiltinTexts)
        if (e.langId == langId)
            return e.text;
    return nullptr;
}

// The ids come in the order of the table, and BuiltinText has a text for each of them.
std::vector<uint32_t> BuiltinTextIds()
{
    std::vector<uint32_t> ids;
    for (const BuiltinEntry& e : kBuiltinTexts)
        ids.push_back(e.langId);
    return ids;
}

// UI id 0x8024, for example, leads to language id 0x04000001; the loaded language's text for that
// is used if there is one, otherwise the built-in "获取网上书籍". An id without a table row gives empty
// text, and so does one that neither source knows.
std::wstring UiText(uint32_t uiId)
{
    const int index = FindLangIndex(uiId);
    if (index < 0)
        return std::wstring();
    const uint32_t langId = LangIdTable[index].langId;
    // Tested before the language is asked, because this line is put together from the current
    // version text; a row for it in a language file is passed over.
    if (langId == kVersionLineId)
        return VersionLine();
    std::wstring text = GetLangText(langId);
    // An empty text in the language counts as missing, so a file cannot blank out a built-in text.
    if (!text.empty())
        return text;
    const wchar_t* builtin = BuiltinText(langId);
    // A wstring must not be made from a null pointer, hence the choice of an empty literal.
    return builtin ? builtin : L"";
}

// The shift by 24 leaves the top byte, the group of the language id: command 0x8069 matches the
// row with 0x0B000003, whose top byte is 0x0B. A command with no row in that group gives empty
// text, even if it has a menu text.
std::wstring ToolButtonText(int commandId)
{
    // The button's own row of group 0x0B: a menu item or a prompt of the
    // same command elsewhere in the table has a text of its own.
    for (const LangIdPair& pair : LangIdTable)
        if (pair.uiId == static_cast<uint32_t>(commandId) && (pair.langId >> 24) == 0x0B)
            return GetLangText(pair.langId);
    return std::wstring();
}

// Put together anew at each call, so it follows SetVersionText; with the version text "1.2" it
// begins "Folivo v1.2". The build number is fixed here and does not change with the version.
std::wstring VersionLine()
{
    return L"Folivo v" + g_versionText + L" Build 090620";
}

// Takes effect at the next VersionLine or UiText call; a line already shown keeps the old version.
void SetVersionText(const std::wstring& version)
{
    g_versionText = version;
}

// The result tells whether there is a file to load. An empty setting means "cn-gb", while "-"
// means no file: it gives false and leaves `path` untouched. `name` is set in every case and keeps
// the setting's own form, without an added ".txt".
bool ResolveLanguagePath(const std::wstring& setting, const std::filesystem::path& programDir,
                         std::filesystem::path& path, std::wstring& name)
{
    name = setting.empty() ? std::wstring(L"cn-gb") : setting;
    if (name == L"-")
        return false;
    // A setting with a slash or backslash is a path of its own: it is taken as written, with no
    // ".txt" added and no "Lang" folder, and a relative one starts at the program folder.
    if (name.find(L'\\') != std::wstring::npos || name.find(L'/') != std::wstring::npos)
    {
        path = plat::ToFsPath(name);
        if (path.is_relative())
            path = programDir / path;
        return true;
    }
    std::wstring file = name;
    // A dot anywhere counts as an extension, so "cn-gb" becomes "cn-gb.txt" while "cn-gb.lng"
    // stays as it is.
    if (file.find(L'.') == std::wstring::npos)
        file += L".txt";
    path = programDir / "Lang" / plat::ToFsPath(file);
    return true;
}

// Replaces the loaded language as a whole; texts of two languages are never merged.
void LoadLanguage(const std::wstring& setting, const std::filesystem::path& programDir)
{
    std::filesystem::path path;
    std::wstring name;
    const bool load = ResolveLanguagePath(setting, programDir, path, name);
    // Recorded whether or not a file is opened, so "-" is remembered as a choice as well.
    g_loadedName = name;
    // Cleared before the test of `load`, because with "-" no file follows and the rows of the
    // earlier language would otherwise remain; UiText then gives the built-in texts.
    g_lang.Clear();
    if (load)
        g_lang.Open(plat::FromFsPath(path).c_str());
}

// Each file found is opened into the CLang of its own entry, so listing leaves the language in use
// alone. The entries keep the order in which the folder lister gives them; a caller that needs
// them sorted must do so itself.
std::vector<CLangEntry> ListLanguageFiles(const std::filesystem::path& programDir)
{
    std::vector<CLangEntry> list;
    const std::wstring folder = plat::FromFsPath(programDir / "Lang");
    FolderLister lister(folder + L"/*.txt");
    FoundEntry entry;
    while (lister.NextEntry(entry))
    {
        // A folder may be named like a language file, and there is nothing in it to open here.
        if (entry.IsFolder())
            continue;
        // The wildcard ignores case; only names ending exactly in ".txt" count.
        if (entry.name.size() < 4 || entry.name.compare(entry.name.size() - 4, 4, L".txt") != 0)
            continue;
        CLangEntry item;
        // A file that Open turns down is left out, and the listing goes on with the next one.
        if (!item.lang.Open((folder + L"/" + entry.name).c_str()))
            continue;
        // The name was checked above to have at least 4 characters, so the subtraction cannot
        // wrap. "cn-gb.txt" is listed as "cn-gb", a form ResolveLanguagePath leads back to the
        // same file.
        item.name = entry.name.substr(0, entry.name.size() - 4);
        // Moved, since `item` is made anew for the next file and its texts need not be copied.
        list.push_back(std::move(item));
    }
    return list;
}

// A kind that is not one of the made books is called "OTHER" in the prompt, so BookKindLabel is
// asked only about kinds that passed the test.
std::wstring WizardTypePromptText(int bookKind)
{
    const std::wstring kind = IsMadeBookKind(bookKind) ? BookKindLabel(bookKind) : L"OTHER";
    // 0x0C000041 maps to itself in LangIdTable, so the same number serves as UI id here and as
    // language id in the built-in table.
    std::wstring text = UiText(0x0C000041);
    // Filled by plain replacement and not by a format call: only the first "%s" is replaced, other
    // percent signs stay, and a translated text without "%s" is shown as it is.
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos)
        text.replace(at, 2, kind);
    return text;
}

// "打开...\tCtrl+O(&O)" becomes "打开...(&O)\tCtrl+O": the mnemonic moves from behind the shortcut to
// the end of the label. Text without a tab has no shortcut and goes back unchanged, wherever its
// mnemonic stands.
std::wstring MenuLabelForWx(const std::wstring& text)
{
    const size_t tab = text.find(L'\t');
    if (tab == std::wstring::npos)
        return text;
    std::wstring label = text.substr(0, tab);
    std::wstring accel = text.substr(tab + 1);
    // "(&O)" after the shortcut names the mnemonic; wx wants it in the label.
    const size_t open = accel.rfind(L"(&");
    // Only a closing group of exactly four characters counts, "(&", one character and ")", so
    // brackets elsewhere in the shortcut are left in place.
    if (open != std::wstring::npos && accel.size() - open == 4 && accel.back() == L')')
    {
        // Appended before the erase below, which takes these characters out of `accel`.
        label += accel.substr(open);
        accel.erase(open);
    }
    // When the mnemonic was all that followed the tab, no shortcut is left, and the tab is dropped
    // too: "A\t(&A)" gives "A(&A)".
    return accel.empty() ? label : label + L"\t" + accel;
}

} // namespace folivo
