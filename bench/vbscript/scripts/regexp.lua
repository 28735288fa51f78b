local reps = tonumber(arg and arg[1]) or 1
local parts = {}
for i = 1, 200 do parts[#parts + 1] = "item" .. i .. " costs " .. (i * 3) .. " euros; " end
local text = table.concat(parts)
local t0 = os.clock()
local n
for rep = 1, reps do
  n = 0
  for i = 1, 250 do
    n = n + #(string.gsub(text, "(%d+) euros", "%1 EUR"))
  end
end
print("time " .. ((os.clock() - t0) / reps) .. " check " .. n)
