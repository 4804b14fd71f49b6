-- A small script store to try the database tab with. scripts/run.sh loads it into
-- Trelvane.db beside the program when no store is there yet.
-- mnemocode_lc holds mnemocode lower-cased letter by letter (Cyrillic included), the way the
-- program lower-cases a reference before it looks it up; SQLite's lower() maps ASCII only.
CREATE TABLE fs_scripts (
  npp          INTEGER,
  mnemocode    VARCHAR(100),
  its_lib      BOOLEAN,
  id           INTEGER PRIMARY KEY AUTOINCREMENT,
  fs_script    TEXT,
  mnemocode_lc VARCHAR(100)
);

INSERT INTO fs_scripts (npp, mnemocode, its_lib, fs_script, mnemocode_lc) VALUES
(1, 'FS_Библиотека_01', 1,
'// Библиотека: подсчёт слов в тексте.
function Текст_Колво_Слов_Подсчитать(Текст: TStrings): Integer;
var
  i, j: Integer;
  s: String;
begin
  Result:= 0;
  for i:= 0 to Текст.Count - 1 do
  begin
    s:= Trim(Текст[i]);
    if s <> '''' then
    begin
      Inc(Result);
      for j:= 1 to Length(s) do
        if s[j] = '' '' then
          Inc(Result);
    end;
  end;
end;',
'fs_библиотека_01'),

(2, 'FS_Strings', 1,
'// Library: string helpers.
function Str_Repeat(const S: String; Count: Integer): String;
var
  i: Integer;
begin
  Result:= '''';
  for i:= 1 to Count do
    Result:= Result + S;
end;',
'fs_strings'),

(3, 'Отчёт_Слова', 0,
'#language PascalScript

Uses
  ''$(App_Dir)$(Scr_Dir)$(Lib_Dir)${FS_Библиотека_01}'',
  ''$(App_Dir)$(Scr_Dir)$(Lib_Dir)${FS_Strings}'';

Var
  Текст: TStrings;

BEGIN
  Текст:= TStringList.Create;
  TRY
    Текст.Add(''Парсинг раздела "Uses" FS-скрипта.'');
    Текст.Add(Str_Repeat(''-'', 20));
    ShowMessage(IntToStr(Текст_Колво_Слов_Подсчитать(Текст)));
  FINALLY
    FreeAndNil(Текст);
  END;
END.',
'отчёт_слова'),

(4, 'Hello_Plain', 0,
'#language PascalScript

Uses
  ''$(App_Dir)$(Scr_Dir)$(Lib_Dir)${fs_strings}'';

BEGIN
  ShowMessage(Str_Repeat(''Hello! '', 3));
END.',
'hello_plain');
