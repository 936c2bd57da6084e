// The hand-over of a second start's command to the running instance.
#include "core/remote_control.h"

#include <string>
#include <vector>

#include "schedule/remote_command.h"
#include "ui/app_state.h"
#include "util/user_interface.h"
#include "util/version.h"

namespace {

// WM_COPYDATA's dwData for a command block: "TOKC".
constexpr ULONG_PTR kRemoteCommandData = 0x544F4B43;
constexpr const char* kMainWindowClass = "AlarmBox";
// Long enough for an import of a large calendar into a busy database.
constexpr UINT kAnswerTimeoutMs = 120'000;

int exitCode = 0;
RemoteCommand pending;
std::string resultMessage;

void refuse(const std::string& message, int code) {
    MessageBoxA(nullptr, message.c_str(), TOCKWISE_TITLE, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    exitCode = code;
}

// The running instance's window; it may still be starting, so wait a little.
HWND findRunningWindow() {
    for (int i = 0; i < 50; ++i) {
        if (HWND window = FindWindowA(kMainWindowClass, nullptr)) return window;
        Sleep(100);
    }
    return nullptr;
}

// Runs a command here and leaves the outcome for the user when there is one
// to tell: a failure, or an import that changed some events.
bool runAndReport(const RemoteCommand& command) {
    const ExchangeResult result = runRemoteCommand(command);
    if (result.ok && command.kind != RemoteCommand::Export)
        PostMessageA(app.mainWindow, kRescanRequest, 0, 0);
    const bool tell = !result.ok || result.message.find('\n') != std::string::npos;
    if (tell) {
        resultMessage = result.message;
        PostMessageA(app.mainWindow, kRemoteResultMessage, 0, 0);
    }
    return result.ok;
}

}  // namespace

RemoteStart handleRemoteStart(bool anotherInstanceRuns) {
    const std::vector<std::string> arguments = splitArguments(GetCommandLineA());
    std::string error;
    if (!parseRemoteCommand(arguments, &pending, &error)) {
        refuse(error, 2);
        return RemoteStart::Handled;
    }
    if (pending.kind == RemoteCommand::None) return RemoteStart::NoCommand;
    if (!anotherInstanceRuns) return RemoteStart::RunHere;
    HWND window = findRunningWindow();
    if (!window) {
        refuse("Tockwise is starting or ending; the command was not handed over.", 3);
        return RemoteStart::Handled;
    }
    const std::string block = encodeArguments(arguments);
    COPYDATASTRUCT data{kRemoteCommandData, static_cast<DWORD>(block.size()),
                        const_cast<char*>(block.data())};
    DWORD_PTR answer = 0;
    // The instance may pop up its own message: let it come to the front.
    AllowSetForegroundWindow(ASFW_ANY);
    if (!SendMessageTimeoutA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                             SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &answer)) {
        refuse("Tockwise did not answer; the command may not have been carried out.", 3);
        return RemoteStart::Handled;
    }
    // The running instance tells the user what went wrong itself.
    exitCode = answer == TRUE ? 0 : 1;
    return RemoteStart::Handled;
}

int remoteExitCode() { return exitCode; }

void runPendingCommand() {
    if (pending.kind == RemoteCommand::None) return;
    runAndReport(pending);
    pending = RemoteCommand{};
}

LRESULT onRemoteCommand(const COPYDATASTRUCT* data) {
    if (!data || data->dwData != kRemoteCommandData) return FALSE;
    // Any program on the desktop can send this: check it as if typed anew.
    std::vector<std::string> arguments;
    RemoteCommand command;
    std::string error;
    if (!decodeArguments(data->lpData, data->cbData, &arguments) ||
        !parseRemoteCommand(arguments, &command, &error) || command.kind == RemoteCommand::None)
        return FALSE;
    return runAndReport(command) ? TRUE : FALSE;
}

void showRemoteResult() {
    if (resultMessage.empty()) return;
    const std::vector<std::string> lines = messageLines(resultMessage);
    resultMessage.clear();
    uiAsk(BoxMessage, lines[0].c_str(), lines[1].c_str(), lines[2].c_str(), lines[3].c_str());
}
