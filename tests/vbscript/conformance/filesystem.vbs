' Scripting.FileSystemObject in a fresh folder.
Set fso = CreateObject("Scripting.FileSystemObject")
Set t = fso.CreateTextFile("one.txt", True)
t.WriteLine "first"
t.Write "second"
t.WriteBlankLines 1
t.WriteLine "third"
t.Close
WScript.Echo fso.FileExists("one.txt"), fso.FileExists("two.txt"), fso.FolderExists("."), fso.FolderExists("one.txt")
Set r = fso.OpenTextFile("one.txt")
Do Until r.AtEndOfStream
  WScript.Echo r.Line & ": " & r.ReadLine
Loop
r.Close
Set r = fso.OpenTextFile("one.txt", 1)
WScript.Echo r.Read(3), Len(r.ReadAll)
Set a = fso.OpenTextFile("one.txt", 8)
a.Write "appended"
a.Close
WScript.Echo Right(fso.OpenTextFile("one.txt").ReadAll, 8)
Set f = fso.GetFile("one.txt")
WScript.Echo f.Name, f.Size, TypeName(f.DateLastModified), fso.GetFileName(f.Path), f.ParentFolder.Name = fso.GetFolder(".").Name
fso.CreateFolder "sub"
fso.CopyFile "one.txt", "sub/copy.txt"
fso.CopyFile "one.txt", "sub/"
fso.MoveFile "sub/copy.txt", "sub/moved.txt"
Set folder = fso.GetFolder("sub")
WScript.Echo folder.Name, folder.Files.Count, folder.SubFolders.Count
For Each file In folder.Files
  WScript.Echo "file", file.Name
Next
For Each sf In fso.GetFolder(".").SubFolders
  WScript.Echo "folder", sf.Name
Next
fso.DeleteFile "sub/*.txt"
WScript.Echo fso.GetFolder("sub").Files.Count
fso.DeleteFolder "sub"
WScript.Echo fso.FolderExists("sub")
WScript.Echo fso.BuildPath("a/b", "c.txt"), fso.BuildPath("a/", "c"), fso.GetBaseName("/x/y/name.tar.gz"), fso.GetExtensionName("/x/file.TXT"), fso.GetExtensionName("noext")
WScript.Echo fso.GetParentFolderName("/x/y/z.txt"), fso.GetFileName("/x/y/"), Left(fso.GetAbsolutePathName("one.txt"), 1), Right(fso.GetAbsolutePathName("one.txt"), 8)
WScript.Echo Len(fso.GetTempName) > 4, Right(fso.GetTempName, 4)
On Error Resume Next
Set x = fso.OpenTextFile("missing.txt")
WScript.Echo Err.Number, Err.Description
Err.Clear
fso.CreateTextFile "one.txt", False
WScript.Echo Err.Number
Err.Clear
Set g = fso.GetFolder("nowhere")
WScript.Echo Err.Number
Err.Clear
Set w = fso.OpenTextFile("one.txt", 2)
x = w.ReadLine
WScript.Echo Err.Number
Err.Clear
Set r = fso.OpenTextFile("one.txt")
r.ReadAll
r.ReadLine
WScript.Echo Err.Number
