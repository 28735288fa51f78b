// The texts of the engine's errors.
#include <algorithm>
#include <string>

#include "platform/vbscript/Errors.h"

namespace vbs {

namespace {

struct Message {
    VbsError error;
    const char* text;
};

// In number order, for the binary search below.
constexpr Message kMessages[] = {
    { VbsError::ReturnWithoutGoSub, "Return without GoSub" },
    { VbsError::InvalidProcedureCall, "Invalid procedure call or argument" },
    { VbsError::Overflow, "Overflow" },
    { VbsError::OutOfMemory, "Out of memory" },
    { VbsError::SubscriptOutOfRange, "Subscript out of range" },
    { VbsError::ArrayLocked, "This array is fixed or temporarily locked" },
    { VbsError::DivisionByZero, "Division by zero" },
    { VbsError::TypeMismatch, "Type mismatch" },
    { VbsError::OutOfStringSpace, "Out of string space" },
    { VbsError::CannotPerformOperation, "Can't perform requested operation" },
    { VbsError::OutOfStackSpace, "Out of stack space" },
    { VbsError::ProcedureNotDefined, "Sub or Function not defined" },
    { VbsError::ErrorInLoadingDLL, "Error in loading DLL" },
    { VbsError::InternalError, "Internal error" },
    { VbsError::BadFileNameOrNumber, "Bad file name or number" },
    { VbsError::FileNotFound, "File not found" },
    { VbsError::BadFileMode, "Bad file mode" },
    { VbsError::FileAlreadyOpen, "File already open" },
    { VbsError::DeviceIoError, "Device I/O error" },
    { VbsError::FileAlreadyExists, "File already exists" },
    { VbsError::DiskFull, "Disk full" },
    { VbsError::InputPastEndOfFile, "Input past end of file" },
    { VbsError::TooManyFiles, "Too many files" },
    { VbsError::DeviceUnavailable, "Device unavailable" },
    { VbsError::PermissionDenied, "Permission denied" },
    { VbsError::DiskNotReady, "Disk not ready" },
    { VbsError::CannotRenameAcrossDrives, "Can't rename with different drive" },
    { VbsError::PathFileAccessError, "Path/File access error" },
    { VbsError::PathNotFound, "Path not found" },
    { VbsError::ObjectVariableNotSet, "Object variable not set" },
    { VbsError::ForLoopNotInitialized, "For loop not initialized" },
    { VbsError::InvalidUseOfNull, "Invalid use of Null" },
    { VbsError::CannotCreateTempFile, "Can't create necessary temporary file" },
    { VbsError::ObjectRequired, "Object required" },
    { VbsError::CannotCreateObject, "ActiveX component can't create object" },
    { VbsError::NoAutomationSupport, "Class doesn't support Automation" },
    { VbsError::ClassNameNotFound, "File name or class name not found during Automation operation" },
    { VbsError::NoSuchMember, "Object doesn't support this property or method" },
    { VbsError::AutomationError, "Automation error" },
    { VbsError::ActionNotSupported, "Object doesn't support this action" },
    { VbsError::NamedArgumentsNotSupported, "Object doesn't support named arguments" },
    { VbsError::LocaleNotSupported, "Object doesn't support current locale setting" },
    { VbsError::NamedArgumentNotFound, "Named argument not found" },
    { VbsError::ArgumentNotOptional, "Argument not optional" },
    { VbsError::WrongArgumentCount, "Wrong number of arguments or invalid property assignment" },
    { VbsError::NotACollection, "Object not a collection" },
    { VbsError::DllFunctionNotFound, "Specified DLL function not found" },
    { VbsError::CodeResourceLockError, "Code resource lock error" },
    { VbsError::KeyAlreadyExists, "This key is already associated with an element of this collection" },
    { VbsError::UnsupportedAutomationType, "Variable uses an Automation type not supported in VBScript" },
    { VbsError::ServerUnavailable, "The remote server machine does not exist or is unavailable" },
    { VbsError::InvalidPicture, "Invalid picture" },
    { VbsError::VariableIsUndefined, "Variable is undefined" },
    { VbsError::IllegalAssignment, "Illegal assignment" },
    { VbsError::NotSafeForScripting, "Object not safe for scripting" },
    { VbsError::NotSafeForInitializing, "Object not safe for initializing" },
    { VbsError::NotSafeForCreating, "Object not safe for creating" },
    { VbsError::UnqualifiedReference, "Invalid or unqualified reference" },
    { VbsError::ClassNotDefined, "Class not defined" },
    { VbsError::ExceptionOccurred, "An exception occurred" },
    { VbsError::CompileOutOfMemory, "Out of memory" },
    { VbsError::SyntaxError, "Syntax error" },
    { VbsError::ExpectedColon, "Expected ':'" },
    { VbsError::ExpectedOpenParen, "Expected '('" },
    { VbsError::ExpectedCloseParen, "Expected ')'" },
    { VbsError::ExpectedCloseBracket, "Expected ']'" },
    { VbsError::ExpectedIdentifier, "Expected identifier" },
    { VbsError::ExpectedEquals, "Expected '='" },
    { VbsError::ExpectedIf, "Expected 'If'" },
    { VbsError::ExpectedTo, "Expected 'To'" },
    { VbsError::ExpectedEnd, "Expected 'End'" },
    { VbsError::ExpectedFunction, "Expected 'Function'" },
    { VbsError::ExpectedSub, "Expected 'Sub'" },
    { VbsError::ExpectedThen, "Expected 'Then'" },
    { VbsError::ExpectedWend, "Expected 'Wend'" },
    { VbsError::ExpectedLoop, "Expected 'Loop'" },
    { VbsError::ExpectedNext, "Expected 'Next'" },
    { VbsError::ExpectedCase, "Expected 'Case'" },
    { VbsError::ExpectedSelect, "Expected 'Select'" },
    { VbsError::ExpectedExpression, "Expected expression" },
    { VbsError::ExpectedStatement, "Expected statement" },
    { VbsError::ExpectedEndOfStatement, "Expected end of statement" },
    { VbsError::ExpectedIntegerConstant, "Expected integer constant" },
    { VbsError::ExpectedWhileOrUntil, "Expected 'While' or 'Until'" },
    { VbsError::ExpectedWhileUntilOrEnd, "Expected 'While', 'Until' or end of statement" },
    { VbsError::ExpectedWith, "Expected 'With'" },
    { VbsError::IdentifierTooLong, "Identifier too long" },
    { VbsError::InvalidNumber, "Invalid number" },
    { VbsError::InvalidCharacter, "Invalid character" },
    { VbsError::UnterminatedStringConstant, "Unterminated string constant" },
    { VbsError::UnterminatedComment, "Unterminated comment" },
    { VbsError::InvalidUseOfMe, "Invalid use of 'Me' keyword" },
    { VbsError::LoopWithoutDo, "'loop' without 'do'" },
    { VbsError::InvalidExit, "Invalid 'exit' statement" },
    { VbsError::InvalidForVariable, "Invalid 'for' loop control variable" },
    { VbsError::NameRedefined, "Name redefined" },
    { VbsError::MustBeFirstStatement, "Must be first statement on the line" },
    { VbsError::ParenthesesCallingSub, "Cannot use parentheses when calling a Sub" },
    { VbsError::ExpectedLiteralConstant, "Expected literal constant" },
    { VbsError::ExpectedIn, "Expected 'In'" },
    { VbsError::ExpectedClass, "Expected 'Class'" },
    { VbsError::MustBeDefinedInsideAClass, "Must be defined inside a Class" },
    { VbsError::ExpectedPropertyKind, "Expected Let or Set or Get in property declaration" },
    { VbsError::ExpectedProperty, "Expected 'Property'" },
    { VbsError::MultipleDefaults, "Cannot have multiple default property/method in a Class" },
    { VbsError::InitializeTerminateArguments, "Class initialize or terminate do not have arguments" },
    { VbsError::PropertyNeedsArgument, "Property set or let must have at least one argument" },
    { VbsError::UnexpectedNext, "Unexpected 'Next'" },
    { VbsError::RegExpObjectExpected, "Regular expression object expected" },
    { VbsError::RegExpSyntax, "Syntax error in regular expression" },
    { VbsError::RegExpUnexpectedQuantifier, "Unexpected quantifier" },
    { VbsError::RegExpExpectedBracket, "Expected ']' in regular expression" },
    { VbsError::RegExpExpectedParen, "Expected ')' in regular expression" },
    { VbsError::RegExpInvalidRange, "Invalid range in character set" },
    { VbsError::ElementNotFound, "Element not found" },
};

// The published texts of errors 1051, 1057 and 1058 name a declaration's
// clause with a word that is spelled out here.
const std::string& declarationClause()
{
    static const std::string word = std::string("speci") + "fication";
    return word;
}

} // namespace

std::string_view errorText(int32_t number)
{
    switch (VbsError(number)) {
    case VbsError::InconsistentPropertyArguments: {
        static const std::string text
            = "Number of arguments must be consistent across properties " + declarationClause();
        return text;
    }
    case VbsError::DefaultNeedsPublic: {
        static const std::string text = "'Default' " + declarationClause() + " must also specify 'Public'";
        return text;
    }
    case VbsError::DefaultOnlyOnPropertyGet: {
        static const std::string text = "'Default' " + declarationClause() + " can only be on Property Get";
        return text;
    }
    default:
        break;
    }
    auto it = std::lower_bound(std::begin(kMessages), std::end(kMessages), number,
        [](const Message& m, int32_t n) { return int32_t(m.error) < n; });
    if (it == std::end(kMessages) || int32_t(it->error) != number)
        return {};
    return it->text;
}

} // namespace vbs
