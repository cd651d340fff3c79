-- ORV - CAIXA: the demonstration organization as 0777, applied after demo.sql once its code is set.

-- Its numbered guides are linked by their guide code (tax 05, system 01); its accounts of the year carry
-- their tax code where the other slips carry the instalment's (00 and 20: the year's property tax).
UPDATE tributos_receita SET tr_guia = '050196'
 WHERE tr_cod_febraban = '0777' AND tr_tributo = 5 AND tr_tipo = 5;
INSERT INTO tributos_receita VALUES ('0777', 0, 1, 2, '000000');
INSERT INTO tributos_receita VALUES ('0777', 20, 1, 2, '000000');

-- A slip already taken is asked about before it is taken again.
UPDATE controle SET ct_codbarraspago = 'S' WHERE ct_codigo = 1;
